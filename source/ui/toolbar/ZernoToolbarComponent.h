#pragma once

#include "ui/toolbar/SnapGridSelector.h"
#include "ui/toolbar/ZernoToolbarFactory.h"

#include <functional>

/** The strip along the top of an editor view. Items that stand for commands trigger
    them through the view's command manager; the others report through the on...
    callbacks, which the view binds once (any may stay empty). Message thread.
*/
class ZernoToolbarComponent final : public juce::Component
{
public:
    std::function<void (const juce::String&)> onTrackSelected;
    std::function<void (const juce::String&)> onAlgorithmSelected;
    std::function<void (const SnapGridSelector::Choice&)> onSnapSelected;
    std::function<void (bool)> onFollowDawToggled;
    std::function<void (bool)> onLoopToggled;
    std::function<void (bool)> onCaptureToggled;

    /** araMode picks the item set; withLoopItem adds the loop toggle in ARA mode. */
    ZernoToolbarComponent (juce::ApplicationCommandManager& commandManager, bool araMode, bool withLoopItem);

    /** The toolbar's item with that id, or null. */
    juce::ToolbarItemComponent* getItemComponent (int itemId) const;

    /** Shows the algorithm of that name without notification; unknown names change nothing. */
    void setAlgorithm (const juce::String& algorithmName);

    /** Enables the items for whether a track (or a shown layer) is there; the items
        that stand for commands only while their command is active, too. */
    void updateItemsForTrack (bool hasTrack);

    TrackSelectorToolbarItem* getTrackSelector() const noexcept { return factory.getTrackItem(); }
    SnapGridSelector* getSnapSelector() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The algorithm names, in the order of the combo's ids 1 to 3. */
    static const juce::StringArray& algorithmNames();

private:
    void invoke (const std::function<void (bool)>& callback, int itemId) const;
    void setItemEnabled (int itemId, bool enabled) const;
    bool isCommandActive (int itemId) const;

    juce::ApplicationCommandManager& commandManager;
    juce::Toolbar toolbar;
    ZernoToolbarFactory factory;
    const bool araMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoToolbarComponent)
};
