/*
 * Builds the toolbar from the factory's default item set, then wires the factory's combo, selector
 * and toggle items to the on... callbacks. It also enables or disables items by id as a track
 * comes and goes. Items are found by scanning the toolbar for their id, so a lookup gives null
 * when the current mode added no such item. The reanalyse, undo and redo items are enabled only
 * after asking the command manager about their commands.
 */
#include "ui/toolbar/ZernoToolbarComponent.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/toolbar/LabeledComboToolbarItem.h"
#include "ui/toolbar/SnapToComboToolbarItem.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"

using Ids = ZernoToolbarFactory::ItemIds;

const juce::StringArray& ZernoToolbarComponent::algorithmNames()
{
    static const juce::StringArray names { "general", "guitar dist", "grand piano" };
    return names;
}

ZernoToolbarComponent::ZernoToolbarComponent (juce::ApplicationCommandManager& manager, bool isAraMode, bool withLoopItem)
    : commandManager (manager),
      factory (manager, findColour (ZernoLookAndFeel::highlightColourId), isAraMode, withLoopItem),
      araMode (isAraMode)
{
    addAndMakeVisible (toolbar);
    // addDefaultItems calls the factory's createItem, which records the track, algorithm and snap
    // items. Every lookup below depends on this having run first.
    toolbar.addDefaultItems (factory);

    if (auto* algorithm = factory.getAlgorithmItem())
    {
        auto& combo = algorithm->getComboBox();
        // Ids start at 1, so index i of algorithmNames() becomes id i + 1. setAlgorithm relies on
        // the same mapping.
        combo.addItemList (algorithmNames(), 1);
        combo.setJustificationType (juce::Justification::centredLeft);
        combo.setTooltip ("Change the algorithm used to to convert the audio to midi");
        combo.onChange = [this, &combo]
        {
            // Id 0 means nothing is selected, and that is reported as an empty name rather than
            // the combo's text.
            if (onAlgorithmSelected)
                onAlgorithmSelected (combo.getSelectedId() != 0 ? combo.getText() : juce::String());
        };
    }

    if (auto* snap = getSnapSelector())
        snap->onChange = [this] (const SnapGridSelector::Choice& choice)
        {
            if (onSnapSelected)
                onSnapSelected (choice);
        };

    if (araMode)
    {
        if (auto* track = factory.getTrackItem())
            track->onTrackChosen = [this] (const juce::String& name)
            {
                // Both an empty name and "<None>" count as no track. The track-dependent items are
                // disabled before the owner hears of the choice.
                updateItemsForTrack (name.isNotEmpty() && name != TrackSelectorToolbarItem::noTrackText);
                if (onTrackSelected)
                    onTrackSelected (name);
            };

        if (auto* follow = dynamic_cast<juce::Button*> (getItemComponent (Ids::followDawItem)))
            follow->onClick = [this] { invoke (onFollowDawToggled, Ids::followDawItem); };

        if (auto* loop = dynamic_cast<juce::Button*> (getItemComponent (Ids::loopItem)))
            loop->onClick = [this] { invoke (onLoopToggled, Ids::loopItem); };
    }
    else if (auto* capture = dynamic_cast<juce::Button*> (getItemComponent (Ids::captureItem)))
    {
        capture->onClick = [this] { invoke (onCaptureToggled, Ids::captureItem); };
    }
}

// Passes the button's toggle state as it stands once the click has been handled. Nothing happens
// when the callback is empty or the item is not a button.
void ZernoToolbarComponent::invoke (const std::function<void (bool)>& callback, int itemId) const
{
    if (callback)
        if (auto* button = dynamic_cast<juce::Button*> (getItemComponent (itemId)))
            callback (button->getToggleState());
}

SnapGridSelector* ZernoToolbarComponent::getSnapSelector() const noexcept
{
    auto* item = factory.getSnapItem();
    return item != nullptr ? &item->getSelector() : nullptr;
}

juce::ToolbarItemComponent* ZernoToolbarComponent::getItemComponent (int itemId) const
{
    for (int i = 0; i < toolbar.getNumItems(); ++i)
        if (toolbar.getItemId (i) == itemId)
            return toolbar.getItemComponent (i);

    return nullptr;
}

void ZernoToolbarComponent::setAlgorithm (const juce::String& algorithmName)
{
    if (auto* algorithm = factory.getAlgorithmItem())
    {
        // For example, "guitar dist" is at index 1 and so selects id 2.
        const auto index = algorithmNames().indexOf (algorithmName);
        if (index >= 0)
            algorithm->getComboBox().setSelectedId (index + 1, juce::dontSendNotification);
    }
}

void ZernoToolbarComponent::setItemEnabled (int itemId, bool enabled) const
{
    if (auto* item = getItemComponent (itemId))
        item->setEnabled (enabled);
}

bool ZernoToolbarComponent::isCommandActive (int itemId) const
{
    const auto* button = dynamic_cast<juce::Button*> (getItemComponent (itemId));

    if (button == nullptr)
        return false;

    // Asks the command manager for a target, which also fills info with that target's current
    // flags. No target, or an isDisabled flag, counts as inactive.
    juce::ApplicationCommandInfo info (button->getCommandID());
    return commandManager.getTargetForCommand (info.commandID, info) != nullptr
           && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

void ZernoToolbarComponent::updateItemsForTrack (bool hasTrack)
{
    for (auto id : { Ids::logoItem, Ids::algorithmItem, Ids::snapItem, Ids::helpItem, Ids::websiteItem })
        setItemEnabled (id, true);

    // These stand for commands: with a track they still follow their command, since the
    // framework updates them only when the command status next changes (a restored
    // project has nothing to undo).
    for (auto id : { Ids::reanalyseItem, Ids::undoItem, Ids::redoItem })
        setItemEnabled (id, hasTrack && isCommandActive (id));

    if (araMode)
    {
        setItemEnabled (Ids::trackItem, true);
        setItemEnabled (Ids::followDawItem, true);
        // Looping needs a track, while the track chooser and the follow toggle stay usable without
        // one.
        setItemEnabled (Ids::loopItem, hasTrack);
    }
    else
    {
        setItemEnabled (Ids::captureItem, true);
    }
}

void ZernoToolbarComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZernoLookAndFeel::panelBackgroundColourId));
}

void ZernoToolbarComponent::resized()
{
    toolbar.setBounds (getLocalBounds());
}
