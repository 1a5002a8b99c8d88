/*
 * Checks that the identifier constants in IDs are distinct and resolve to the same pooled strings
 * as a runtime juce::Identifier built from their text. It also checks that they survive a
 * ValueTree round trip through XML, and that matching them is case-sensitive. allIdentifiers is
 * the only list the uniqueness test walks, so a constant left out of it is never checked there.
 */
#include "model/Identifiers.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <set>

namespace
{
// The constants are held by pointer so the test inspects the very objects the rest of the code
// uses, not copies made here.
const juce::Identifier* const allIdentifiers[] = {
    &IDs::pluginState, &IDs::ui, &IDs::PitchViewer, &IDs::PitchGroup, &IDs::MultiMidiTrackPlayer,
    &IDs::GroupName, &IDs::StemDisplayName, &IDs::ShowSpectrogram, &IDs::ShowNotes, &IDs::ShowMidi,
    &IDs::ShowOnsets, &IDs::PitchAlgoName, &IDs::Profile, &IDs::NoteStart, &IDs::ShowPitchbends,
    &IDs::PlayAudio, &IDs::AudioPlayVol, &IDs::AudioPlayPan, &IDs::PlayMidi, &IDs::MidiVol,
    &IDs::MidiPan, &IDs::NotesEdited, &IDs::MidiEditMode, &IDs::state_dirty,
};
} // namespace

TEST (Identifiers, EachTextIsUniqueAndEqualsARuntimeIdentifier)
{
    std::set<juce::String> texts;

    for (const auto* id : allIdentifiers)
    {
        // insert returns false in second when the text was already seen, so a duplicate fails here
        // and prints its text.
        EXPECT_TRUE (texts.insert (id->toString()).second) << id->toString();
        // Equality of two juce::Identifier objects compares their pooled string pointers, so this
        // fails if the constant's text was not taken from the global pool.
        EXPECT_EQ (*id, juce::Identifier (id->toString()));
        // Equal text is pooled into one string, so the constant and a fresh identifier of the same
        // text must share one character address.
        EXPECT_EQ (id->getCharPointer().getAddress(), juce::Identifier (id->toString()).getCharPointer().getAddress());
    }

    // A set holding as many texts as there are constants confirms that no two constants collapsed
    // into one text.
    EXPECT_EQ (texts.size(), std::size (allIdentifiers));
}

TEST (Identifiers, TreeWrittenToXmlIsReadBackThroughTheConstants)
{
    // A viewer node holding a bool property and one child group with a string, a double and a bool
    // property.
    juce::ValueTree viewer (IDs::PitchViewer);
    viewer.setProperty (IDs::MidiEditMode, true, nullptr);

    juce::ValueTree group (IDs::PitchGroup);
    group.setProperty (IDs::GroupName, "Bass", nullptr);
    group.setProperty (IDs::NoteStart, 0.65, nullptr);
    group.setProperty (IDs::ShowSpectrogram, false, nullptr);
    viewer.appendChild (group, nullptr);

    // The tree is written to XML text and parsed back, so each read below checks the value after
    // it has been turned back from text.
    const auto restored = juce::ValueTree::fromXml (viewer.toXmlString());

    ASSERT_TRUE (restored.hasType (IDs::PitchViewer));
    EXPECT_TRUE (static_cast<bool> (restored[IDs::MidiEditMode]));

    const auto restoredGroup = restored.getChildWithName (IDs::PitchGroup);
    ASSERT_TRUE (restoredGroup.isValid());
    EXPECT_EQ (restoredGroup[IDs::GroupName].toString(), "Bass");
    EXPECT_DOUBLE_EQ (static_cast<double> (restoredGroup[IDs::NoteStart]), 0.65);
    EXPECT_FALSE (static_cast<bool> (restoredGroup[IDs::ShowSpectrogram]));
}

TEST (Identifiers, NamesDifferingInCaseAreNotRecognised)
{
    // These names differ from the constants only in case, and matching is case-sensitive, so
    // neither is found; the lower-case spelling on the last line is found.
    const auto restored = juce::ValueTree::fromXml ("<PluginState><UI/></PluginState>");

    EXPECT_FALSE (restored.hasType (IDs::pluginState));
    EXPECT_FALSE (restored.getChildWithName (IDs::ui).isValid());
    EXPECT_TRUE (juce::ValueTree::fromXml ("<pluginState><ui/></pluginState>").getChildWithName (IDs::ui).isValid());
}
