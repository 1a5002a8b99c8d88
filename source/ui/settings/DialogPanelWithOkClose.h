#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Puts "Ok" and "Cancel" under a content component and ends the modal state of the
    dialog window it sits in: result 1 for Ok (also Return), 0 for Cancel (also Escape).
    Message thread only.
*/
class DialogPanelWithOkClose : public juce::Component
{
public:
    DialogPanelWithOkClose (std::unique_ptr<juce::Component> content, int margin, juce::Colour background);
    ~DialogPanelWithOkClose() override;

    /** Called with true by Ok and false by Cancel before the window closes; returning
        false keeps the window open. */
    std::function<bool (bool ok)> onResult;

    juce::Component* getContent() const noexcept { return content.get(); }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void finish (bool ok);

    std::unique_ptr<juce::Component> content;
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };
    const juce::Colour background;
    const int margin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogPanelWithOkClose)
};
