/*
 * Offers the note editor's snap grids in a combo box: one Choice per grid with ids from 1, each
 * mapped to a length in quarter notes (none for "None"). A selection, whether from the user or
 * from setSelectedChoiceByName, goes through comboBoxChanged to the onChange callback with the
 * matching Choice.
 */
#include "ui/toolbar/SnapGridSelector.h"

juce::String SnapGridSelector::Choice::toSettingsText() const
{
    // Writes "id|name|length|flag"; a choice without a length is written with length 1, as for
    // "1/4".
    return juce::String (id) + "|" + name + "|" + juce::String (lengthInQuarters.value_or (1.0)) + "|" + (flag ? "1" : "0");
}

SnapGridSelector::SnapGridSelector()
{
    const std::pair<const char*, std::optional<double>> grids[] = {
        { "None", std::nullopt },
        { "1/2", 2.0 },
        { "1/4", 1.0 },
        { "1/8", 0.5 },
        { "1/16", 0.25 },
        { "1/32", 0.125 },
        { "1/64", 0.0625 },
        { "1/2T", 4.0 / 3.0 },
        { "1/4T", 2.0 / 3.0 },
        { "1/8T", 1.0 / 3.0 },
        { "1/16T", 1.0 / 6.0 },
        { "1/32T", 1.0 / 12.0 },
        { "1/64T", 1.0 / 24.0 },
    };

    for (const auto& [name, length] : grids)
    {
        // Ids start at 1 because a combo box treats id 0 as no selection; "None" gets 1 and
        // "1/64T" gets 13.
        choices.push_back ({ (int) choices.size() + 1, name, length, false });
        comboBox.addItem (choices.back().name, choices.back().id);

        // The separators set "None" apart and split the straight grids from the triplets, whose
        // lengths are two thirds of the straight ones, e.g. "1/8T" is 1/3 quarter.
        if (choices.back().name == "None" || choices.back().name == "1/64")
            comboBox.addSeparator();
    }

    comboBox.onChange = [this] { comboBoxChanged(); };
    // Id 4 is "1/8". The asynchronous notification reaches onChange even when it is assigned after
    // construction.
    comboBox.setSelectedId (4, juce::sendNotificationAsync);
    comboBox.setTooltip ("Change the snapping grid used when editing notes");
    addAndMakeVisible (comboBox);
}

void SnapGridSelector::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void SnapGridSelector::setSelectedChoiceByName (const juce::String& name)
{
    for (const auto& choice : choices)
        if (choice.name == name)
            comboBox.setSelectedId (choice.id, juce::sendNotificationAsync);
}

void SnapGridSelector::comboBoxChanged()
{
    if (onChange == nullptr)
        return;

    const auto selected = comboBox.getSelectedId();

    for (const auto& choice : choices)
    {
        if (choice.id == selected)
        {
            onChange (choice);
            return;
        }
    }

    // When no choice matches the selected id, e.g. id 0 with nothing selected, listeners get a
    // default Choice.
    onChange (Choice {});
}
