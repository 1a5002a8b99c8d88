#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ColorPicker;

/** The content of a colour row's call-out: the row's colour picker (borrowed), writing
    each colour it reports into the row's value as 8 upper-case hexadecimal digits.
    Message thread only.
*/
class PopupColorPicker : public juce::Component,
                         private juce::ChangeListener,
                         private juce::Value::Listener
{
public:
    PopupColorPicker (const juce::Value& value, juce::Colour defaultColour, bool showResetButton, ColorPicker& picker);
    ~PopupColorPicker() override;

    /** Called from the destructor. */
    std::function<void()> onClose;

    /** Called with the picker when it chooses a swatch. */
    std::function<void (ColorPicker&)> onColourChosen;

    /** The value's colour; the default colour while the value is empty. */
    juce::Colour getColour() const;

    /** Writes the colour; the default colour clears the value while the reset button
        shows. */
    void setColour (juce::Colour colour);

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;

    ColorPicker& picker;
    juce::TextButton resetButton { "Reset to Default" };
    juce::Value value;
    const juce::Colour defaultColour;
    const bool showReset;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupColorPicker)
};
