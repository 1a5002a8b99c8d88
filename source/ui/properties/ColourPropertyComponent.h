#pragma once

#include "ui/colourpicker/ColorEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ColorPicker;

/** A colour row: the name, and a swatch that edits the value (hexadecimal ARGB text)
    in the given colour picker. Message thread only. */
class ColourPropertyComponent : public juce::PropertyComponent
{
public:
    ColourPropertyComponent (const juce::String& name, const juce::Value& value, juce::Colour defaultColour,
                             std::unique_ptr<ColorPicker> picker);

    ColorEditorComponent& getEditor() noexcept { return editor; }

    void resized() override;
    void refresh() override {}

private:
    ColorEditorComponent editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPropertyComponent)
};
