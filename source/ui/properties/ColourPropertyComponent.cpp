/*
 * Shows a named 25 px row whose content area holds a colour editor bound to the given value, with
 * a default colour and the picker it takes over; resized places the editor where the look-and-feel
 * puts row content.
 */
#include "ui/properties/ColourPropertyComponent.h"

#include "ui/colourpicker/ColorPicker.h"

ColourPropertyComponent::ColourPropertyComponent (const juce::String& name, const juce::Value& value,
                                                  juce::Colour defaultColour, std::unique_ptr<ColorPicker> picker)
    : juce::PropertyComponent (name, 25), editor (value, defaultColour, false, std::move (picker))
{
    addAndMakeVisible (editor);
}

void ColourPropertyComponent::resized()
{
    editor.setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this));
}
