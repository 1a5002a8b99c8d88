/*
 * Declares the toolbar item factory: the fixed item ids shared with the toolbar component and the
 * item classes, the icon table, and raw pointers to the combo items it creates.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class LabeledComboToolbarItem;
class SnapToComboToolbarItem;
class TrackSelectorToolbarItem;

/** Makes the editor toolbar's items: the ARA set (track chooser, follow-host and,
    unless the host format forbids it, loop toggles) or the capture set. Owns the
    items' icons, tinted once with the look-and-feel's highlight colour. Message thread.
*/
class ZernoToolbarFactory final : public juce::ToolbarItemFactory
{
public:
    /* These values are stored as toolbar item ids. SnapToComboToolbarItem::itemId and
       TrackSelectorToolbarItem::itemId repeat 7 and 3, so they must change together with these. */
    enum ItemIds
    {
        logoItem = 1,
        captureItem = 2,
        trackItem = 3,
        followDawItem = 4,
        algorithmItem = 5,
        reanalyseItem = 6,
        snapItem = 7,
        loopItem = 8,
        undoItem = 9,
        redoItem = 10,
        settingsItem = 11,
        helpItem = 12,
        websiteItem = 13
    };

    ZernoToolbarFactory (juce::ApplicationCommandManager& commandManager, juce::Colour iconTint, bool araMode, bool withLoopItem);

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem (int itemId) override;

    TrackSelectorToolbarItem* getTrackItem() const noexcept { return trackSelector; }
    LabeledComboToolbarItem* getAlgorithmItem() const noexcept { return algorithmSelector; }
    SnapToComboToolbarItem* getSnapItem() const noexcept { return snapSelector; }

private:
    /* One decoded icon in two copies, used as a button's normal and toggled-on images. */
    struct IconPair
    {
        std::unique_ptr<juce::Drawable> normal, on;
    };

    /* numIcons is the count that sizes the icons array, not an icon. */
    enum Icon { logoIcon, websiteIcon, loopIcon, settingsIcon, helpIcon, undoIcon, redoIcon, reanalyseIcon, numIcons };

    static IconPair makeIconPair (const void* data, int size);
    juce::ToolbarItemComponent* makeButton (int itemId, Icon icon, const juce::String& tooltip,
                                            juce::CommandID commandId, int width, int height);

    juce::ApplicationCommandManager& commandManager;
    const juce::Colour tint;
    std::array<IconPair, numIcons> icons;
    /* These pointers do not own their items. createItem sets them, so each stays null until the
       toolbar asks for that item, and forever in a mode that never asks. The toolbar owns the
       objects. */
    TrackSelectorToolbarItem* trackSelector = nullptr;
    LabeledComboToolbarItem* algorithmSelector = nullptr;
    SnapToComboToolbarItem* snapSelector = nullptr;
    const bool araMode, hasLoopItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoToolbarFactory)
};
