#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A fixed-size toolbar icon button. Bound to a command it is enabled, ticked and
    given its tooltip by the command manager; without a command (the loop toggle)
    a click flips its state. Message thread.
*/
class ButtonToolbarItemComponent final : public juce::ToolbarButton
{
public:
    /** The normal and "on" images are tinted here: both with the tint, except that a
        toggle's normal image gets the tint darkened, so on and off are told apart. */
    ButtonToolbarItemComponent (int toolbarItemId,
                                std::unique_ptr<juce::Drawable> normalImageToUse,
                                std::unique_ptr<juce::Drawable> onImage,
                                juce::Colour tint,
                                const juce::String& tooltip,
                                juce::ApplicationCommandManager* commandManager,
                                juce::CommandID commandId,
                                int width,
                                int height);

    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;

private:
    const int itemWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonToolbarItemComponent)
};
