/*
 * Builds a fixed-width toolbar icon button from two drawables that are tinted and sized before the
 * base button takes them. A null command manager makes it a self-toggling button with a dimmed off
 * image; otherwise the manager drives it through its command id.
 */
#include "ui/toolbar/ButtonToolbarItemComponent.h"

#include "ui/lookandfeel/AssetHelpers.h"

namespace
{
    // Takes the image over, restyles it in place with the tint, sizes it to the button and hands
    // it back; a null image is not checked for.
    std::unique_ptr<juce::Drawable> tinted (std::unique_ptr<juce::Drawable> image, juce::Colour colour, int width, int height)
    {
        AssetHelpers::ApplyToggleStyle (*image, colour);
        image->setSize (width, height);
        return image;
    }
}

ButtonToolbarItemComponent::ButtonToolbarItemComponent (int toolbarItemId,
                                                        std::unique_ptr<juce::Drawable> normalImageToUse,
                                                        std::unique_ptr<juce::Drawable> onImage,
                                                        juce::Colour tint,
                                                        const juce::String& tooltip,
                                                        juce::ApplicationCommandManager* commandManager,
                                                        juce::CommandID commandId,
                                                        int width,
                                                        int height)
    : juce::ToolbarButton (toolbarItemId, {},
                           tinted (std::move (normalImageToUse), commandManager == nullptr ? tint.darker (0.4f) : tint, width, height),
                           tinted (std::move (onImage), tint, width, height)),
      itemWidth (width)
{
    setTooltip (tooltip);

    if (commandManager == nullptr)
        setClickingTogglesState (true);
    else
        setCommandToTrigger (commandManager, commandId, true);
}

bool ButtonToolbarItemComponent::getToolbarItemSizes (int, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // All three sizes are equal, so the toolbar can neither stretch nor shrink the item, whatever
    // its depth or orientation.
    preferredSize = minSize = maxSize = itemWidth;
    return true;
}
