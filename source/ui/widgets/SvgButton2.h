#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A button that draws the look-and-feel's button face and an icon made from SVG text
    over it, fitted 3 px inside its bounds. Message thread.
*/
class SvgButton2 : public juce::Button
{
public:
    /** Without SVG text, or with text that does not parse, the button has no icon. */
    SvgButton2 (const juce::String& buttonName, const char* svgText, size_t svgSize);
    ~SvgButton2() override;

    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    void resized() override;

protected:
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    /** Recolours the icon with the colour id as found for this button now. */
    void tintIcon (int colourId);

    /** The form of the playback switches: icon in the highlight colour, a click
        toggles, and the face is green while on. */
    void setUpAsPlaybackToggle();

private:
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgButton2)
};
