#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toolbar button that draws its text in the highlight colour instead of an icon
    (the toolbar's "DAW" toggle, and the base of the capture button). Message thread.
*/
class TextToolbarButton : public juce::ToolbarButton
{
public:
    /** A button of a fixed width; with isToggle set, a click flips its toggle state. */
    TextToolbarButton (int toolbarItemId, const juce::String& buttonText, bool isToggle, const juce::String& tooltip, int width);

    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;
    void paintButtonArea (juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDown) override;

protected:
    /** The text colour: the highlight colour, darkened while a toggle is off. */
    juce::Colour getTextColour() const;

    /** The buttons' font: the framework's default typeface, 14 px, bold. */
    static juce::Font getTextFont();

private:
    const int itemWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextToolbarButton)
};
