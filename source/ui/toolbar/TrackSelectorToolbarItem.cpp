/*
 * Keeps the track combo filled from a list of names plus a trailing "<None>" item, and selects by
 * name without notifying. Each combo change is forwarded as its shown text.
 */
#include "ui/toolbar/TrackSelectorToolbarItem.h"

TrackSelectorToolbarItem::TrackSelectorToolbarItem()
    : LabeledComboToolbarItem (itemId, "Track:", 50)
{
    setToolbarSizes (150, 300, 300);
    getComboBox().addListener (this);
}

TrackSelectorToolbarItem::~TrackSelectorToolbarItem()
{
    getComboBox().removeListener (this);
}

void TrackSelectorToolbarItem::setTracks (const juce::StringArray& trackNames, const juce::String& selectedName)
{
    auto& combo = getComboBox();
    // The clear's asynchronous notification arrives after the refill is done, so onTrackChosen
    // later reports whatever the combo then shows.
    combo.clear (juce::sendNotificationAsync);

    int selectedId = 0;
    for (int i = 0; i < trackNames.size(); ++i)
    {
        // Ids follow list positions, so a skipped empty name leaves a gap. For example, names
        // {"A", "", "B"} give "A" id 1, "B" id 3 and "<None>" id 4.
        const auto id = i + 1;
        if (trackNames[i].isEmpty())
            continue;

        combo.addItem (trackNames[i], id);
        if (trackNames[i] == selectedName)
            selectedId = id;
    }

    const auto noneId = trackNames.size() + 1;
    combo.addItem (noTrackText, noneId);
    combo.setSelectedId (selectedId != 0 ? selectedId : noneId, juce::dontSendNotification);
}

void TrackSelectorToolbarItem::selectTrack (const juce::String& trackName)
{
    auto& combo = getComboBox();
    const auto itemText = trackName.isEmpty() ? juce::String (noTrackText) : trackName;

    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        if (combo.getItemText (i) == itemText)
        {
            combo.setSelectedId (combo.getItemId (i), juce::dontSendNotification);
            return;
        }
    }
}

void TrackSelectorToolbarItem::comboBoxChanged (juce::ComboBox* combo)
{
    if (onTrackChosen)
        onTrackChosen (combo->getText());
}
