/*
 * Decodes the toolbar's embedded icons once at construction and lists the item ids in toolbar
 * order for the current mode. It creates each item on request, keeping raw pointers to the track,
 * algorithm and snap items so the toolbar component can reach them. The toolbar owns every item it
 * gets. Icons are copied for each item, so the stored pairs stay with the factory.
 */
#include "ui/toolbar/ZernoToolbarFactory.h"

#include "ui/commands/CommandIDs.h"
#include "ui/toolbar/ButtonToolbarItemComponent.h"
#include "ui/toolbar/CaptureAudioToolbarButton.h"
#include "ui/toolbar/SnapToComboToolbarItem.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"

#include <BinaryData.h>

ZernoToolbarFactory::ZernoToolbarFactory (juce::ApplicationCommandManager& manager, juce::Colour iconTint, bool isAraMode, bool withLoopItem)
    : commandManager (manager), tint (iconTint), araMode (isAraMode), hasLoopItem (withLoopItem)
{
    // Every Icon below numIcons is filled here; makeButton indexes the array without checking.
    icons[logoIcon] = makeIconPair (BinaryData::toolbar_logo_svg, BinaryData::toolbar_logo_svgSize);
    icons[websiteIcon] = makeIconPair (BinaryData::toolbar_website_svg, BinaryData::toolbar_website_svgSize);
    icons[loopIcon] = makeIconPair (BinaryData::toolbar_loop_svg, BinaryData::toolbar_loop_svgSize);
    icons[settingsIcon] = makeIconPair (BinaryData::toolbar_settings_svg, BinaryData::toolbar_settings_svgSize);
    icons[helpIcon] = makeIconPair (BinaryData::toolbar_help_svg, BinaryData::toolbar_help_svgSize);
    icons[undoIcon] = makeIconPair (BinaryData::toolbar_undo_svg, BinaryData::toolbar_undo_svgSize);
    icons[redoIcon] = makeIconPair (BinaryData::toolbar_redo_svg, BinaryData::toolbar_redo_svgSize);
    icons[reanalyseIcon] = makeIconPair (BinaryData::toolbar_reanalyse_svg, BinaryData::toolbar_reanalyse_svgSize);
}

ZernoToolbarFactory::IconPair ZernoToolbarFactory::makeIconPair (const void* data, int size)
{
    IconPair pair;
    pair.normal = juce::Drawable::createFromImageData (data, (size_t) size);

    // A damaged icon shows nothing rather than taking the editor down.
    if (pair.normal == nullptr)
        pair.normal = std::make_unique<juce::DrawableComposite>();

    // The on image is an exact copy of the normal one.
    pair.on = pair.normal->createCopy();
    return pair;
}

void ZernoToolbarFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    // The full item list equals the default set for the current mode, so a customisation dialog
    // would offer nothing beyond the default layout.
    getDefaultItemSet (ids);
}

void ZernoToolbarFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    const auto append = [&ids] (std::initializer_list<int> items)
    {
        for (auto id : items)
            ids.add (id);
    };

    // In ARA mode with the loop item, the order is: logo, track, DAW, spacer, algorithm,
    // reanalyse, spacer, snap, spacer, loop, then a flexible spacer and undo, redo, settings,
    // help, website. Otherwise it is logo, spacer, capture, then the same list without the loop.
    append ({ logoItem });

    if (araMode)
        append ({ trackItem, followDawItem });
    else
        append ({ spacerId, captureItem });

    append ({ spacerId, algorithmItem, reanalyseItem, spacerId, snapItem });

    // The loop toggle appears only in ARA mode with withLoopItem set; hasLoopItem alone adds
    // nothing.
    if (araMode && hasLoopItem)
        append ({ spacerId, loopItem });

    append ({ flexibleSpacerId, undoItem, redoItem, settingsItem, helpItem, websiteItem });
}

juce::ToolbarItemComponent* ZernoToolbarFactory::makeButton (int itemId, Icon icon, const juce::String& tooltip,
                                                             juce::CommandID commandId, int width, int height)
{
    // The toolbar may ask for an item more than once; each gets its own copies.
    auto& pair = icons[(size_t) icon];
    // Command id 0 marks a button without a command, and such a button gets a null manager. The
    // loop toggle is the only one; its click is handled by the toolbar component's onClick.
    return new ButtonToolbarItemComponent (itemId, pair.normal->createCopy(), pair.on->createCopy(), tint, tooltip,
                                           commandId == 0 ? nullptr : &commandManager, commandId, width, height);
}

juce::ToolbarItemComponent* ZernoToolbarFactory::createItem (int itemId)
{
    switch (itemId)
    {
        case logoItem:      return makeButton (itemId, logoIcon, {}, CommandIDs::showAboutCommand, 97, 50);
        case captureItem:   return new CaptureAudioToolbarButton();
        // Assigning inside the return records the pointer for getTrackItem. If the toolbar asks
        // again, the record points at the newer item.
        case trackItem:     return trackSelector = new TrackSelectorToolbarItem();
        case followDawItem: return new TextToolbarButton (itemId, "DAW", true, "Follow selected track in DAW", 36);
        case algorithmItem:
        {
            algorithmSelector = new LabeledComboToolbarItem (itemId, "Algo:", 40);
            algorithmSelector->setToolbarSizes (90, 156, 156);
            return algorithmSelector;
        }
        case reanalyseItem: return makeButton (itemId, reanalyseIcon, "Re-analyze the track", CommandIDs::analyzeCommand, 18, 18);
        case snapItem:      return snapSelector = new SnapToComboToolbarItem ("Snap:");
        case loopItem:      return makeButton (itemId, loopIcon, "Toggle Looping", 0, 22, 22);
        case undoItem:      return makeButton (itemId, undoIcon, "Undo", juce::StandardApplicationCommandIDs::undo, 22, 22);
        case redoItem:      return makeButton (itemId, redoIcon, "Redo", juce::StandardApplicationCommandIDs::redo, 22, 22);
        case settingsItem:  return makeButton (itemId, settingsIcon, "Settings", CommandIDs::showSettingsCommand, 22, 22);
        case helpItem:      return makeButton (itemId, helpIcon, "Help", CommandIDs::showDocumentationCommand, 22, 22);
        case websiteItem:   return makeButton (itemId, websiteIcon, "Visit our website", CommandIDs::gotoWebsiteCommand, 22, 22);
        // Unknown ids get no item.
        default:            return nullptr;
    }
}
