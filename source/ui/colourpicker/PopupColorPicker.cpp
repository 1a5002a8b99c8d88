/*
 * Wraps a borrowed colour picker for a call-out and keeps it in step with a juce::Value holding
 * ARGB text. Colours the picker reports arrive through the change listener and are written to the
 * value; changes made to the value elsewhere come back through valueChanged and are pushed into
 * the picker. An empty value stands for the default colour. The destructor detaches both listeners
 * and the forwarded swatch callback before calling onClose.
 */
#include "ui/colourpicker/PopupColorPicker.h"

#include "ui/colourpicker/ColorPicker.h"
#include "ui/colourpicker/ColourText.h"

PopupColorPicker::PopupColorPicker (const juce::Value& valueToEdit, juce::Colour defaultColourToUse, bool showResetButton,
                                    ColorPicker& pickerToShow)
    : picker (pickerToShow), defaultColour (defaultColourToUse), showReset (showResetButton)
{
    // referTo shares the row's underlying value, so each write here reaches the row directly.
    value.referTo (valueToEdit);

    picker.setName ("Colour");
    addAndMakeVisible (picker);
    picker.setCurrentColour (getColour());
    picker.addChangeListener (this);
    picker.onColourChosen = [this] (ColorPicker& chosen)
    {
        if (onColourChosen != nullptr)
            onColourChosen (chosen);
    };

    if (showReset)
    {
        resetButton.onClick = [this]
        {
            setColour (defaultColour);
            picker.setCurrentColour (defaultColour);
        };
        addAndMakeVisible (resetButton);
    }

    value.addListener (this);

    const auto mode = picker.getMode();
    // The popup is 400 tall when the picker shows its top colour, sliders or colour space;
    // otherwise it is two edge gaps plus the swatch and button space, or 300 without swatches.
    const auto big = (mode & (ColorPicker::showColourAtTop | ColorPicker::showSliders | ColorPicker::showColourspace)) != 0;
    const auto swatches = (mode & ColorPicker::showSwatches) != 0;
    setSize (300, big ? 400
                      : ColorPicker::edgeGap * 2 + (swatches ? picker.getSwatchSpace() + picker.getButtonSpace() : 300));
}

PopupColorPicker::~PopupColorPicker()
{
    value.removeListener (this);
    picker.removeChangeListener (this);
    picker.onColourChosen = nullptr;

    if (onClose != nullptr)
        onClose();
}

juce::Colour PopupColorPicker::getColour() const
{
    return ColourText::parse (value.toString(), defaultColour);
}

void PopupColorPicker::setColour (juce::Colour colour)
{
    // Comparing colours rather than text means a lower-case stored value that already holds this
    // colour is not rewritten in upper case.
    if (colour == getColour())
        return;

    if (colour == defaultColour && showReset)
        value = juce::String();
    else
        value = ColourText::format (colour);
}

void PopupColorPicker::resized()
{
    // While this is true, childBoundsChanged ignores the picker bounds set below, so the popup
    // does not resize itself in reaction to its own layout.
    const juce::ScopedValueSetter<bool> layout (layingOut, true);

    if (! showReset)
    {
        picker.setBounds (getLocalBounds());
        return;
    }

    // The bottom 30 pixels hold the 22-pixel-high reset button.
    picker.setBounds (0, 0, getWidth(), getHeight() - 30);
    resetButton.setBounds (10, getHeight() - 26, resetButton.getBestWidthForHeight (22), 22);
}

void PopupColorPicker::childBoundsChanged (juce::Component* child)
{
    // Follows the picker's own resizing ("Custom Color..."), not the layout above.
    if (child == &picker && ! layingOut)
        setSize (child->getWidth(), child->getHeight() + (showReset ? 30 : 0));
}

void PopupColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The picker already reports an opaque colour unless it shows its alpha channel.
    const auto colour = picker.getCurrentColour();

    if (colour != getColour())
        setColour (colour);
}

void PopupColorPicker::valueChanged (juce::Value&)
{
    picker.setCurrentColour (getColour());
}
