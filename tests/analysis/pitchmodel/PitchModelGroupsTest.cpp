/*
 * Tests PitchModel's group settings, kept as children of the fixture's juce::ValueTree, and the
 * calls it makes to the fixture's recorder. takeCalls returns and clears the recorded calls, so
 * each expectation sees only what followed the last takeCalls. The cases cover adding, finding,
 * renaming and restoring groups, the clamped mix setters, profile and algorithm changes, colours,
 * key splitting and the note clipboard.
 */
#include "analysis/pitchmodel/PitchModel.h"
#include "model/Identifiers.h"
#include "support/analysis/PitchModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::ElementsAre;

TEST_F (PitchModelFixture, AddGroupWritesItsPropertiesInOrderAndNotifies)
{
    model.addGroup ("Bass", "Bass DI", 0xff112233);

    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto group = tree.getChild (0);
    // A new group writes these sixteen properties in exactly this order.
    const std::vector<juce::String> expectedOrder { "GroupName", "StemDisplayName", "ShowSpectrogram", "ShowNotes", "ShowMidi",
                                                    "PitchAlgoName", "Profile", "NoteStart", "ShowPitchbends", "PlayAudio",
                                                    "AudioPlayVol", "AudioPlayPan", "PlayMidi", "MidiVol", "MidiPan", "NotesEdited" };
    ASSERT_EQ (group.getNumProperties(), (int) expectedOrder.size());

    for (int i = 0; i < group.getNumProperties(); ++i)
        EXPECT_EQ (group.getPropertyName (i).toString(), expectedOrder[(size_t) i]);

    // With the default algorithm, the note-start sensitivity is 0.6.
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::NoteStart), 0.6f);
    EXPECT_THAT (takeCalls(), ElementsAre ("groupUpdated Bass Bass DI ff112233 0 0 1 general general 1 0 1 0 1 0"));

    // A group whose name already exists is ignored: no new child, the first colour kept and no
    // call.
    model.addGroup ("Bass", "again", 0xff000000);
    EXPECT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (model.getGroupColour (0), 0xff112233u);
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (PitchModelFixture, NewGroupsTakeTheSensitivityOfTheAlgorithmProfile)
{
    // Profile names match without regard to case. Names that match no profile get the general 0.6.
    const std::pair<const char*, float> cases[] = {
        { "general", 0.6f }, { "grand piano", 0.65f }, { "Grand PIANO", 0.65f },
        { "guitar dist", 0.3f }, { "unknown", 0.6f }, { "\xc3\x89lectrique", 0.6f },
    };

    for (const auto& [algorithm, sensitivity] : cases)
    {
        model.setAlgorithmName (algorithm);
        model.addGroup (algorithm, algorithm, 0);
        // findGroupIndex can rewrite its argument, as the next test shows, so it is given a named
        // String.
        auto key = juce::String (algorithm);
        EXPECT_FLOAT_EQ (model.getGroupFloat (model.findGroupIndex (key), IDs::NoteStart), sensitivity) << algorithm;
    }
}

TEST_F (PitchModelFixture, FindGroupIndexCutsALayerKeyToItsGroup)
{
    model.addGroup ("Keys", "Keys", 0);
    model.addGroup ("Vox", "Vox", 0);

    // The key is cut at the first '|' and rewritten to "Vox", found at index 1.
    juce::String key ("Vox|take1.wav:midi");
    EXPECT_EQ (model.findGroupIndex (key), 1);
    EXPECT_EQ (key, "Vox");

    juce::String missing ("Drums|x");
    EXPECT_EQ (model.findGroupIndex (missing), -1);

    // Unknown and empty names give -1.
    juce::String empty;
    EXPECT_EQ (model.findGroupIndex (empty), -1);
}

TEST_F (PitchModelFixture, MixSettersClampAndNotifyOnlyOnChange)
{
    model.addGroup ("T", "T", 0);
    takeCalls();

    // MidiVol 3.5 clamps to 2, and the later 2.0 is then no change. NaN volume becomes 0 and pan
    // -4 clamps to -1. PlayAudio is already true, so only the false call reports. Index 5 does not
    // exist and is ignored.
    model.setMidiVol (0, 3.5f);
    model.setMidiVol (0, 2.0f);
    model.setAudioPlayVol (0, std::nanf (""));
    model.setAudioPlayPan (0, -4.0f);
    model.setMidiPan (0, 0.25f);
    model.setPlayAudio (0, true);
    model.setPlayAudio (0, false);
    model.setNotesEdited (0, true);
    model.setMidiVol (5, 1.0f);

    EXPECT_THAT (takeCalls(), ElementsAre ("midiVolChanged T 2", "audioPlayVolChanged T 0", "audioPlayPanChanged T -1",
                                           "midiPanChanged T 0.25", "playAudioChanged T 0", "notesEditedChanged T 1"));
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::MidiVol), 2.0f);
    EXPECT_EQ (static_cast<double> (tree.getChild (0)[IDs::NotesEdited]), 1.0);
}

TEST_F (PitchModelFixture, PlayMidiShowsTheNoteLayerFirst)
{
    model.addGroup ("T", "T", 0);
    model.setLayerVisible (0, PitchModel::midiKind, false);
    controller.regionKeys["T"] = { "T|a~0.00" };
    takeCalls();

    // Playing MIDI first shows the hidden note layer and asks for notes for the group's listed
    // regions, then reports playMidi.
    model.setPlayMidi (0, true);

    EXPECT_THAT (controller.requests, ElementsAre ("notes T a~0.00"));
    EXPECT_THAT (takeCalls(), ElementsAre ("layerVisibilityChanged T 2 1", "playMidiChanged T 1"));
    EXPECT_TRUE (model.getShowMidi (0));

    // Showing an already visible layer still reports.
    model.setLayerVisible (0, PitchModel::midiKind, true);
    EXPECT_THAT (takeCalls(), ElementsAre ("layerVisibilityChanged T 2 1"));
}

TEST_F (PitchModelFixture, ProfileAndAlgorithmChangesNotifyInOrder)
{
    model.addGroup ("T", "T", 0);
    takeCalls();

    // Setting the profile the group already has is silent.
    model.setProfile (0, "general");
    EXPECT_TRUE (takeCalls().empty());

    // Same sensitivity and pitch-bend flag: only the profile notices.
    model.setProfile (0, "other");
    EXPECT_THAT (takeCalls(), ElementsAre ("profileChanged T general", "groupSettingChanged T 2 6 0 other"));

    // With the flag set, the controller is asked to track T's notes. Then come the new profile,
    // sensitivity 0.3, the algorithm and the shown layer. Profile is also set to the algorithm
    // name.
    model.setPitchAlgoName (0, "guitar dist", true);
    EXPECT_THAT (controller.requests, ElementsAre ("track notes T"));
    EXPECT_THAT (takeCalls(), ElementsAre ("profileChanged T guitar dist", "groupSettingChanged T 2 1 0.3 ",
                                           "groupSettingChanged T 2 6 0 guitar dist", "layerVisibilityChanged T 2 1"));
    EXPECT_EQ (model.getGroupString (0, IDs::PitchAlgoName), "guitar dist");
    EXPECT_EQ (model.getGroupString (0, IDs::Profile), "guitar dist");
}

TEST_F (PitchModelFixture, RestoreFromTreeRebuildsGroupsSafely)
{
    model.addGroup ("Old", "Old", 0);
    takeCalls();

    // The saved tree has a '|' in a name, a foreign child, an unknown Profile, a ShowOnsets value
    // the model does not keep, and a group giving only some values.
    const auto saved = juce::ValueTree::fromXml (R"(<PitchViewer MidiEditMode="1">
        <PitchGroup GroupName="Gtr|1" StemDisplayName="ignored" Profile="all" PitchAlgoName="ac piano" ShowMidi="1" ShowOnsets="1"/>
        <Unexpected GroupName="Nope"/>
        <PitchGroup GroupName="Keys" NoteStart="0.5" PlayAudio="0" MidiVol="1.5"/>
    </PitchViewer>)");
    // The old group is replaced and MidiEditMode is reported first. The '|' is stripped and the
    // name reused as display name. "all" becomes "other", "ac piano" becomes "grand piano" and
    // ShowOnsets is dropped. Unnamed values take defaults, with NoteStart reading 0.
    model.restoreFromTree (saved);

    ASSERT_EQ (model.getNumGroups(), 2);
    EXPECT_TRUE (model.getMidiEditMode());
    EXPECT_EQ (model.getGroupName (0), "Gtr1");
    EXPECT_EQ (model.getGroupString (0, IDs::StemDisplayName), "Gtr1");
    EXPECT_EQ (model.getGroupString (0, IDs::Profile), "other");
    EXPECT_EQ (model.getGroupString (0, IDs::PitchAlgoName), "grand piano");
    EXPECT_FALSE (tree.getChild (0).hasProperty (IDs::ShowOnsets));
    EXPECT_TRUE (model.getGroupBool (0, IDs::PlayAudio));
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::NoteStart), 0.0f);
    EXPECT_EQ (model.getGroupString (1, IDs::PitchAlgoName), "general");
    EXPECT_FALSE (model.getGroupBool (1, IDs::PlayAudio));

    EXPECT_THAT (takeCalls(), ElementsAre ("modelSettingChanged 7 1 ",
                                           "groupUpdated Gtr1 Gtr1 ffc9ac5c 0 0 1 grand piano other 1 0 1 0 1 0",
                                           "groupUpdated Keys Keys ffc9ac5c 0 0 0 general other 0 0 1.5 0 1 0"));
}

TEST_F (PitchModelFixture, GroupTreeSurvivesXmlAndRestoresIntoAnotherModel)
{
    model.addGroup ("A", "A", 0);
    model.addGroup ("B", "B", 0);
    model.setMidiPan (1, -0.5f);
    model.setNoteStart (0, 0.42f, true);
    model.setLayerVisible (1, PitchModel::spectrogramKind, true);

    // A second model on its own tree restores from the first tree's XML text, so every setting
    // must survive the string round trip.
    juce::ValueTree otherTree (IDs::PitchViewer);
    PitchModel other (otherTree);
    other.restoreFromTree (juce::ValueTree::fromXml (tree.toXmlString()));

    ASSERT_EQ (other.getNumGroups(), 2);
    EXPECT_FLOAT_EQ (other.getGroupFloat (0, IDs::NoteStart), 0.42f);
    EXPECT_FLOAT_EQ (other.getGroupFloat (1, IDs::MidiPan), -0.5f);
    EXPECT_TRUE (other.getShowSpectrogram (1));
    EXPECT_TRUE (other.getShowMidi (0));
}

TEST_F (PitchModelFixture, RenamingAGroupKeepsItsColourAndLayers)
{
    model.addGroup ("Old", "Old", 0xff00ff00);
    auto result = std::make_shared<AAudioToPitch::OutputResults>();
    model.storeNoteLayer ({ "clip.wav", "Old", 1, 0 }, result);
    takeCalls();

    // The '|' is stripped from the new name. The colour stays and the note layer moves to the new
    // key.
    model.renameGroup (0, "New|Name");

    EXPECT_EQ (model.getGroupName (0), "NewName");
    EXPECT_EQ (model.getGroupColour (0), 0xff00ff00u);
    EXPECT_EQ (model.getLayer ("NewName|clip.wav"), result);
    EXPECT_EQ (model.getLayer ("Old|clip.wav"), nullptr);
    EXPECT_THAT (takeCalls(), ElementsAre ("groupRenamed Old NewName"));

    // Renaming to the current name is silent.
    model.renameGroup (0, "NewName");
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (PitchModelFixture, ColoursKeysAndClipboard)
{
    // With no groups, indexes -1 and 3 still return fixed colours.
    EXPECT_EQ (model.getGroupColour (-1), 0xffff0000u);
    EXPECT_EQ (model.getGroupColour (3), 0xffc9ac5cu);

    model.addGroup ("T", "T", 1);
    takeCalls();
    // Only the first real change reports, as one groupColoursChanged. The repeat and the unknown
    // name are silent.
    model.setGroupColour ("T", 2);
    model.setGroupColour ("T", 2);
    model.setGroupColour ("Unknown", 2);
    EXPECT_THAT (takeCalls(), ElementsAre ("groupColoursChanged"));

    juce::String group, source;
    // Only the first '|' splits; the rest, further '|' included, is the source.
    PitchModel::splitGroupKey ("T|host|id~1.00", group, source);
    EXPECT_EQ (group, "T");
    EXPECT_EQ (source, "host|id~1.00");
    // Every '|' is removed.
    EXPECT_EQ (PitchModel::stripKeySeparator ("a|b|"), "ab");

    NoteEvent first, second;
    first.pitch = 60;
    second.pitch = 64;
    // The clipboard holds copies, so changing first afterwards leaves the stored pitch at 60.
    model.setNoteClipboard ({ &first, &second });
    first.pitch = 1;
    ASSERT_EQ (model.getNoteClipboard().size(), 2u);
    EXPECT_EQ (model.getNoteClipboard()[0].pitch, 60);
    model.setNoteClipboard ({});
    EXPECT_TRUE (model.getNoteClipboard().empty());
}
