#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ColourComponentSlider;

/** The colour editor the settings dialog's colour rows open: a preview with the colour's
    hexadecimal text, red, green, blue and alpha sliders, a saturation/value square with a
    hue strip, an optional swatch palette and an optional "Custom Color..." button.

    Which parts show is the mode, a set of the bits below (ShowComponents). Every change
    of the colour is announced as an asynchronous change message; a chosen swatch calls
    onColourChosen. Parts are made the first time a mode shows them and then kept.
    Message thread only.
*/
class ColorPicker : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    enum ModeBits
    {
        showAlphaChannel       = 0x01,
        showColourAtTop        = 0x02,
        editableColour         = 0x04,
        showSliders            = 0x08,
        showColourspace        = 0x10,
        showSwatches           = 0x20,
        chooseOnSwatchClick    = 0x40,
        showCustomColourButton = 0x80
    };

    static constexpr int defaultMode = showAlphaChannel | showColourAtTop | showSliders | showColourspace;
    static constexpr int customColourMode = showColourAtTop | showSliders | showColourspace | showSwatches;
    static constexpr int swatchPaletteMode = showSwatches | chooseOnSwatchClick | showCustomColourButton;

    ColorPicker();
    ~ColorPicker() override;

    /** Called with the picker when a swatch chooses the colour. */
    std::function<void (ColorPicker&)> onColourChosen;

    /** Applies a mode: makes, shows and hides the parts, then lays them out. */
    void ShowComponents (int mode);
    int getMode() const noexcept { return mode; }

    /** The colour, opaque unless the mode shows the alpha channel. */
    juce::Colour getCurrentColour() const;

    /** Takes the colour (made opaque unless the alpha channel shows) and announces it
        when it differs from the current one. */
    void setCurrentColour (juce::Colour newColour);

    void showSwatchPalette();

    /** The size the picker wants for its mode. */
    juce::Point<int> getIdealSize() const;

    /** The swatch rows' height for the mode, 0 when no swatches show. */
    int getSwatchSpace() const;

    /** The "Custom Color..." button's height for the mode, 0 when it does not show. */
    int getButtonSpace() const;

    static constexpr int edgeGap = 4;

    virtual int getNumSwatches() const;
    virtual juce::Colour getSwatchColour (int index) const;
    virtual void setSwatchColour (int index, juce::Colour newColour);
    virtual juce::String getSwatchDescription (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class ColorPreviewComp;
    class ColorSpaceView;
    class HuePickerComp;
    class SwatchComponent;

    void update (bool sendChangeMessage);
    void changeColour();
    void setHue (float newHue);
    void setSV (float newSaturation, float newValue);
    void updateHsv();
    bool shows (int bit) const noexcept { return (mode & bit) != 0; }
    juce::Colour colourFromHsv() const;

    juce::Colour colour { 0xffffffff };
    float h = 0.0f, s = 0.0f, v = 1.0f;
    int mode = 0;
    static constexpr int colourSpaceEdge = 7;

    std::unique_ptr<ColourComponentSlider> sliders[4];
    std::unique_ptr<ColorSpaceView> colourSpace;
    std::unique_ptr<HuePickerComp> hueStrip;
    std::unique_ptr<ColorPreviewComp> preview;
    juce::OwnedArray<SwatchComponent> swatchButtons;
    juce::TextButton customColourButton { "Custom Color..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPicker)
};
