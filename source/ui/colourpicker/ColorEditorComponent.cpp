/*
 * A swatch that mirrors a shared Value holding a colour as text. It paints that colour over a
 * checkerboard, with its hexadecimal text on top, and on a left click it opens a PopupColorPicker
 * in a call-out box. The opening is posted asynchronously and guarded by popupActive, so repeated
 * clicks give one box; the popup's onClose clears the flag and the box pointer. The picker is
 * owned here and lent to the popup, which is why the destructor deletes any open box first. Value
 * changes repaint only when the parsed colour really differs.
 */
#include "ui/colourpicker/ColorEditorComponent.h"

#include "ui/colourpicker/ColorPicker.h"
#include "ui/colourpicker/ColourText.h"
#include "ui/colourpicker/PopupColorPicker.h"

ColorEditorComponent::ColorEditorComponent (const juce::Value& valueToEdit, juce::Colour defaultColourToUse,
                                            bool showResetButton, std::unique_ptr<ColorPicker> pickerToOwn)
    : defaultColour (defaultColourToUse), showReset (showResetButton), picker (std::move (pickerToOwn))
{
    // referTo makes this Value share valueToEdit's source, so changes made elsewhere arrive in
    // valueChanged.
    value.referTo (valueToEdit);
    value.addListener (this);
    // Seeded here so that the first valueChanged repaints only on a real colour change.
    lastColour = getColour();
}

ColorEditorComponent::~ColorEditorComponent()
{
    value.removeListener (this);

    // The popup borrows the picker: close it before the picker goes.
    if (auto* box = callOutBox.getComponent())
        delete box;
}

juce::Colour ColorEditorComponent::getColour() const
{
    return ColourText::parse (value.toString(), defaultColour);
}

void ColorEditorComponent::showPopupIfNotActive()
{
    if (popupActive)
        return;

    // The flag is set before posting, so a second click before the posted call runs does nothing;
    // the SafePointer skips the call if this component is gone by then.
    popupActive = true;
    juce::MessageManager::callAsync ([weakThis = juce::Component::SafePointer<ColorEditorComponent> (this)]
                                     {
                                         if (weakThis != nullptr)
                                             weakThis->showPopup();
                                     });
}

void ColorEditorComponent::showPopup()
{
    // Set here as well, because showPopup can be called directly without going through
    // showPopupIfNotActive.
    popupActive = true;

    auto popup = std::make_unique<PopupColorPicker> (value, defaultColour, showReset, *picker);
    // The popup may close after this component is deleted, so the weak pointer guards the reset of
    // the flag and the box pointer.
    popup->onClose = [weakThis = juce::Component::SafePointer<ColorEditorComponent> (this)]
    {
        if (weakThis != nullptr)
        {
            weakThis->popupActive = false;
            weakThis->callOutBox = nullptr;
        }
    };
    // A colour chosen in the popup (a swatch in choose mode) closes the popup.
    popup->onColourChosen = [this] (ColorPicker&) { hidePopup(); };

    // The box goes on the desktop, pointing at this swatch's screen bounds; the SafePointer
    // becomes null once the box is deleted.
    callOutBox = &juce::CallOutBox::launchAsynchronously (std::move (popup), getScreenBounds(), nullptr);
}

void ColorEditorComponent::hidePopup()
{
    if (! popupActive)
        return;

    // Cleared at once, so showPopupIfNotActive can open a new popup even before the box has gone.
    popupActive = false;

    if (auto* box = callOutBox.getComponent())
        box->dismiss();
}

void ColorEditorComponent::paint (juce::Graphics& g)
{
    // A disabled swatch is a flat grey with no text.
    if (! isEnabled())
    {
        g.fillAll (juce::Colour (0xff555555));
        return;
    }

    const auto colour = getColour();
    // Each checker cell is the colour laid over light grey or white, so a translucent colour shows
    // as a visible blend.
    g.fillCheckerBoard (getLocalBounds().toFloat(), 10.0f, 10.0f, juce::Colour (0xffdddddd).overlaidWith (colour),
                        juce::Colours::white.overlaidWith (colour));

    // The text contrasts with the colour as shown over white, so it stays readable for translucent
    // colours.
    g.setColour (juce::Colours::white.overlaidWith (colour).contrasting (1.0f));
    g.setFont (juce::Font (static_cast<float> (getHeight()) * 0.6f, juce::Font::bold));
    // Inset by 2 px at the sides and 1 px at the top and bottom; jmax keeps the box non-negative
    // on tiny bounds.
    g.drawFittedText (ColourText::format (colour), 2, 1, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 2),
                      juce::Justification::centred, 1);
}

void ColorEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    // Right clicks never open the popup.
    if (isEnabled() && ! e.mods.isRightButtonDown())
        showPopupIfNotActive();
}

void ColorEditorComponent::valueChanged (juce::Value&)
{
    // Compares parsed colours, so a text change that parses to the same colour does not repaint.
    if (const auto colour = getColour(); colour != lastColour)
    {
        lastColour = colour;
        repaint();
    }
}
