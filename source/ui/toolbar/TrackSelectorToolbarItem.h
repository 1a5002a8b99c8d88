#pragma once

#include "ui/toolbar/LabeledComboToolbarItem.h"

#include <functional>

/** The ARA toolbar's track chooser: the document's track names and "<None>".
    Every change of its combo, the user's or a refill's late notification, reports
    the combo's text through onTrackChosen. Message thread.
*/
class TrackSelectorToolbarItem final : public LabeledComboToolbarItem,
                                       private juce::ComboBox::Listener
{
public:
    static constexpr int itemId = 3;
    static constexpr auto noTrackText = "<None>";

    TrackSelectorToolbarItem();
    ~TrackSelectorToolbarItem() override;

    /** Refills the combo: names get ids 1..n in order (an empty name keeps its id
        but shows no item), then "<None>"; selects the last item called selectedName,
        else "<None>", without notification. */
    void setTracks (const juce::StringArray& trackNames, const juce::String& selectedName);

    /** Shows the named track ("<None>" for an empty name) without notification; an
        unknown name leaves the choice unchanged. */
    void selectTrack (const juce::String& trackName);

    std::function<void (const juce::String&)> onTrackChosen;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSelectorToolbarItem)
};
