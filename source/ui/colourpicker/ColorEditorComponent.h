#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ColorPicker;

/** The swatch of a colour row: shows the value's colour with its hexadecimal text and
    opens the row's colour picker in a call-out box on a click. Message thread only. */
class ColorEditorComponent : public juce::Component,
                             private juce::Value::Listener
{
public:
    ColorEditorComponent (const juce::Value& value, juce::Colour defaultColour, bool showResetButton,
                          std::unique_ptr<ColorPicker> picker);
    ~ColorEditorComponent() override;

    /** The value's colour; the default colour while the value is empty. */
    juce::Colour getColour() const;

    /** Posts the popup's opening unless it is already opening or open. */
    void showPopupIfNotActive();
    void showPopup();

    /** Posts the dismissal of the open popup. */
    void hidePopup();

    bool isPopupActive() const noexcept { return popupActive; }
    juce::CallOutBox* getCallOutBox() const noexcept { return callOutBox.getComponent(); }
    ColorPicker& getPicker() noexcept { return *picker; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void valueChanged (juce::Value&) override;

    juce::Value value;
    juce::Colour lastColour;
    const juce::Colour defaultColour;
    const bool showReset;
    std::unique_ptr<ColorPicker> picker;
    bool popupActive = false;
    juce::Component::SafePointer<juce::CallOutBox> callOutBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorEditorComponent)
};
