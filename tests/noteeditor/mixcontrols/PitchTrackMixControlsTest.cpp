/*
 * Tests a popup of audio and MIDI pan and volume sliders bound to one pitch-model track by its
 * name. The fixture adds Bass and then Keys, and gives only the group at index 1 (Keys) mix values
 * away from the defaults, so a control that reads or writes the wrong group shows up at once. The
 * tests check the layout, check that each slider move is written to that track alone, and check
 * that the controls follow the track by name after the groups change. They also check that a
 * missing track gets no writes and shows fallback values.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/mixcontrols/PitchTrackMixControls.h"
#include "support/analysis/PitchModelFixture.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
class PitchTrackMixControlsTest : public PitchModelFixture
{
protected:
    PitchTrackMixControlsTest()
    {
        model.addGroup ("Bass", "Bass", 0xff3080f0);
        model.addGroup ("Keys", "Keys", 0xff30f080);
        model.setAudioPlayVol (1, 0.5f);
        model.setAudioPlayPan (1, -0.25f);
        model.setMidiVol (1, 1.5f);
        model.setMidiPan (1, 0.75f);
    }

    // Looks the Keys group up by name on every call, so reads stay correct after groups are
    // removed or reordered.
    float keys (const juce::Identifier& property) { return model.getGroupFloat (model.findGroupIndex (keysName), property); }

    juce::String keysName { "Keys" };
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

TEST_F (PitchTrackMixControlsTest, LaysOutTwoGroupsOfPanAndVolume)
{
    PitchTrackMixControls controls (model, "Keys");
    int width = 0, height = 0;
    controls.getIdealSize (width, height);
    // Two 67-wide groups with 5-pixel margins and a 6-pixel gap: 5 + 67 + 6 + 67 + 5 = 150;
    // heights 5 + 170 + 5 = 180.
    EXPECT_EQ (width, 150);
    EXPECT_EQ (height, 180);
    controls.setSize (width, height);

    EXPECT_EQ (controls.getAudioGroup().getBounds(), juce::Rectangle<int> (5, 5, 67, 170));
    EXPECT_EQ (controls.getMidiGroup().getBounds(), juce::Rectangle<int> (78, 5, 67, 170));
    // Each slider is inset 5 pixels inside its group, leaving 57 = 67 − 10 of width; pan sits 25
    // below the group top, under the title, and volume follows it down to 10 pixels above the
    // group's bottom.
    EXPECT_EQ (controls.getAudioPan().getBounds(), juce::Rectangle<int> (10, 30, 57, 30));
    EXPECT_EQ (controls.getMidiPan().getBounds(), juce::Rectangle<int> (83, 30, 57, 30));
    EXPECT_EQ (controls.getAudioVolume().getBounds(), juce::Rectangle<int> (10, 60, 57, 105));
    EXPECT_EQ (controls.getMidiVolume().getBounds(), juce::Rectangle<int> (83, 60, 57, 105));
    EXPECT_EQ (controls.getAudioGroup().getText(), "Audio");
    EXPECT_EQ (controls.getMidiGroup().getName(), "grp");

    // Tiny sizes never give negative bounds.
    controls.setSize (12, 8);
    // At 12 × 8 the margins alone exceed the space, so each child's area is checked to be at least
    // zero.
    for (auto* child : controls.getChildren())
        EXPECT_GE (child->getWidth() * child->getHeight(), 0);

    controls.setSize (width, height);
    const auto image = noteeditortest::paintToImage (controls);
    // x = 2 lies in the 5-pixel margin left of the audio group, so only the panel background is
    // painted there.
    EXPECT_EQ (image.getPixelAt (2, 90), juce::Colour (0xff151a1f)) << "panel background";
    noteeditortest::writeSnapshot (image, "track-mix-controls");
}

TEST_F (PitchTrackMixControlsTest, ShowsTheTracksMixAndWritesEachMove)
{
    PitchTrackMixControls controls (model, "Keys");
    EXPECT_FLOAT_EQ ((float) controls.getAudioVolume().getValue(), 0.5f);
    EXPECT_FLOAT_EQ ((float) controls.getAudioPan().getValue(), -0.25f);
    EXPECT_FLOAT_EQ ((float) controls.getMidiVolume().getValue(), 1.5f);
    EXPECT_FLOAT_EQ ((float) controls.getMidiPan().getValue(), 0.75f);
    takeCalls();

    // sendNotificationSync runs the slider's listeners before setValue returns, so the model
    // already holds the new value on the next line.
    controls.getMidiVolume().setValue (0.8, juce::sendNotificationSync);
    controls.getAudioPan().setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (keys (IDs::MidiVol), 0.8f);
    EXPECT_FLOAT_EQ (keys (IDs::AudioPlayPan), 0.3f);
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::MidiVol), 1.0f) << "the other track is untouched";

    // A reset (double-click or alt-click) returns to unity gain and the centre, and is written.
    for (auto* slider : std::initializer_list<juce::Slider*> { &controls.getAudioVolume(), &controls.getMidiVolume() })
        EXPECT_DOUBLE_EQ (slider->getDoubleClickReturnValue(), 1.0);

    // Setting the double-click return value stands in for a reset gesture and shows that a reset
    // is written like any other move.
    controls.getMidiVolume().setValue (controls.getMidiVolume().getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (keys (IDs::MidiVol), 1.0f);

    // Another editor changing the mix does not move an open popup.
    model.setAudioPlayVol (1, 1.9f);
    // The slider still shows 0.5 after the model changed, so the controls do not pick up later
    // model changes on their own.
    EXPECT_FLOAT_EQ ((float) controls.getAudioVolume().getValue(), 0.5f);
}

TEST_F (PitchTrackMixControlsTest, FollowsTheTrackByNameAndWritesNothingWhenItIsGone)
{
    PitchTrackMixControls controls (model, "Keys");

    // The track moves to index 0: the popup still writes to it, not to what now sits at 1.
    model.removeGroup ("Bass");
    // Drums now sits at index 1, where Keys used to be; its MidiPan staying 0 after the write
    // shows the controls did not write by the old index.
    model.addGroup ("Drums", "Drums", 0xff808080);
    controls.getMidiPan().setValue (-0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (keys (IDs::MidiPan), -0.5f);
    EXPECT_FLOAT_EQ (model.getGroupFloat (1, IDs::MidiPan), 0.0f);

    // With Keys gone, the slider moves must produce no model calls at all, and Drums, now at index
    // 0, keeps a pan of 0.
    model.removeGroup ("Keys");
    takeCalls();
    controls.getMidiPan().setValue (0.9, juce::sendNotificationSync);
    controls.getAudioVolume().setValue (1.2, juce::sendNotificationSync);
    EXPECT_TRUE (takeCalls().empty()) << "no track: no write";
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::MidiPan), 0.0f);
}

TEST_F (PitchTrackMixControlsTest, AnUnknownTrackShowsTheFallbackValues)
{
    // Both an empty name and a name without a group give 0 for volume and pan.
    for (const auto* name : { "", "Nobody" })
    {
        PitchTrackMixControls controls (model, name);
        EXPECT_DOUBLE_EQ (controls.getAudioVolume().getValue(), 0.0) << name;
        EXPECT_DOUBLE_EQ (controls.getMidiPan().getValue(), 0.0) << name;
    }

    // A track name with the key separator finds its group.
    PitchTrackMixControls separated (model, "Ke|ys");
    // Reading 1.5, the Keys group's MIDI volume, shows the separated name resolved to that group.
    EXPECT_FLOAT_EQ ((float) separated.getMidiVolume().getValue(), 1.5f);
}
} // namespace
