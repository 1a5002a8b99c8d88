#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A round "?" button that opens its help text in a call-out bubble, on a click or,
    with showOnHover, when the mouse enters. Message thread.
*/
class InfoButton : public juce::Button
{
public:
    /** The call-out's content: the help text on the call-out's background. */
    class InfoWindow : public juce::Component
    {
    public:
        explicit InfoWindow (const juce::String& helpText);

        /** The size that holds the text laid out 400 px wide at most. */
        static juce::Rectangle<int> getIdealBounds (const juce::String& helpText);

        void paint (juce::Graphics&) override;

    private:
        const juce::String shownText;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindow)
    };

    explicit InfoButton (const juce::String& helpText = {});

    void setInfoText (const juce::String& newText) { infoText = newText; }
    const juce::String& getInfoText() const noexcept { return infoText; }

    /** Opens the call-out pointing at the button; the call-out owns its window. */
    void showInfo();

    bool showOnHover = false;

protected:
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    using juce::Button::clicked;
    void clicked() override;
    void mouseEnter (const juce::MouseEvent&) override;

private:
    juce::String infoText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};
