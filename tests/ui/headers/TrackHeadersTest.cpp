/*
 * Checks the track header widgets against a PitchModel that holds Bass at index 0 and Keys at
 * index 1. It covers the gradient and title placement of TrackHeader, the layout of
 * AudioTrackHeader, how its buttons read and write a group by name, and the ARA header that
 * follows a region sequence in a SimulatedAraHost. click() triggers a button and waits for its
 * onClick to run, so the model can be read right after it. keys() finds the Keys group by name on
 * each call, so the tests still reach it after groups are removed or added.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/MessageLoop.h"
#include "support/analysis/PitchModelFixture.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"
#include "ui/headers/AudioTrackHeader.h"
#include "ui/headers/AudioTrackHeaderAra.h"
#include "ui/headers/TrackHeader.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

namespace
{
class TrackHeadersTest : public PitchModelFixture
{
protected:
    TrackHeadersTest()
    {
        model.addGroup ("Bass", "Bass", 0xff3080f0);
        model.addGroup ("Keys", "Keys", 0xff30f080);
    }

    /** Clicks as the framework does on a release over the button, and lets the click arrive. */
    static void click (juce::Button& button)
    {
        // Wraps onClick to note that the click arrived, runs the earlier handler inside the
        // wrapper and restores it afterwards. The final check requires a toggling button to have
        // changed its state.
        const auto before = button.getToggleState();
        bool clicked = false;
        const auto previous = button.onClick;
        button.onClick = [&] { clicked = true; if (previous) previous(); };
        button.triggerClick();
        // triggerClick delivers the click through the message loop, so the click is awaited.
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return clicked; }));
        button.onClick = previous;
        ASSERT_TRUE (! button.getClickingTogglesState() || button.getToggleState() != before);
    }

    // Looks up the index by name on every call, so the result follows Keys when its index changes.
    bool keys (const juce::Identifier& property) { return model.getGroupBool (model.findGroupIndex (keysName), property); }

    juce::String keysName { "Keys" };
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

TEST_F (TrackHeadersTest, TitledHeaderPaintsAGradientAndPlacesItsTitle)
{
    TrackHeader header ("Bars");
    header.setBounds (0, 0, 120, 40);
    EXPECT_EQ (header.getTitleLabel().getText(), "Bars");
    EXPECT_EQ (header.getTitleLabel().getName(), "Bars");
    // The title starts at x 5 and takes the remaining 115 of the 120 px.
    EXPECT_EQ (header.getTitleLabel().getBounds(), juce::Rectangle<int> (5, 0, 115, 40));

    const auto image = paintToImage (header);
    // Compares brightness near the top (y 2) and near the bottom (y 37) at the same x.
    EXPECT_GT (image.getPixelAt (100, 2).getBrightness(), image.getPixelAt (100, 37).getBrightness()) << "darker towards the bottom";
    writeSnapshot (image, "track-header-bars");

    header.setBounds (0, 0, 3, 10);
    // At 3 px wide the label starts at x 3 with zero width, not a negative one.
    EXPECT_EQ (header.getTitleLabel().getBounds(), juce::Rectangle<int> (3, 0, 0, 10));
}

TEST_F (TrackHeadersTest, AudioHeaderLayoutInTheHeaderColumn)
{
    AudioTrackHeader header (model, "Keys", juce::Colours::orange);
    header.setBounds (0, 0, 120, 80);

    // Three rows, each 20 px tall with a 5 px gap: the name at y 2, the play and mix buttons at y
    // 27, and the layer buttons at y 52.
    EXPECT_EQ (header.getNameLabel().getBounds(), juce::Rectangle<int> (2, 2, 116, 20));
    EXPECT_EQ (header.getSoloButton().getBounds(), juce::Rectangle<int> (2, 27, 40, 20));
    EXPECT_EQ (header.getMidiPlayButton().getBounds(), juce::Rectangle<int> (48, 27, 40, 20));
    EXPECT_EQ (header.getMixButton().getBounds(), juce::Rectangle<int> (94, 27, 24, 20));
    EXPECT_EQ (header.getLayerButton (PitchModel::spectrogramKind).getBounds(), juce::Rectangle<int> (2, 52, 34, 20));
    EXPECT_EQ (header.getLayerButton (PitchModel::pitchKind).getBounds(), juce::Rectangle<int> (44, 52, 34, 20));
    EXPECT_EQ (header.getLayerButton (PitchModel::midiKind).getBounds(), juce::Rectangle<int> (86, 52, 32, 20));
    EXPECT_EQ (header.getTitle(), "Track");
    EXPECT_EQ (header.getNameLabel().getText(), "Track");

    const auto image = paintToImage (header);
    // The last pixel row of the 80 px header must be this colour darkened by 0.4.
    EXPECT_EQ (image.getPixelAt (60, 79), juce::Colour (0xff151a1f).darker (0.4f)) << "the bottom line";
    writeSnapshot (image, "audio-track-header");

    // The header is too small for its layout, yet every child must still get a non-negative size.
    header.setBounds (0, 0, 30, 10);
    for (auto* child : header.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
}

TEST_F (TrackHeadersTest, ButtonsStartFromTheGroupAndWriteItByItsCurrentName)
{
    // The group's state is set before the header is built, so the buttons must read it at
    // construction.
    model.setPlayAudio (1, false);
    model.setLayerVisible (1, PitchModel::spectrogramKind, true);

    AudioTrackHeader header (model, "Keys", juce::Colours::orange);
    EXPECT_FALSE (header.getSoloButton().getToggleState());
    EXPECT_FALSE (header.getMidiPlayButton().getToggleState());
    EXPECT_TRUE (header.getLayerButton (PitchModel::spectrogramKind).getToggleState());
    EXPECT_FALSE (header.getLayerButton (PitchModel::pitchKind).getToggleState());
    EXPECT_EQ (header.getSoloButton().getTooltip(), "Toggle playing/muting audio playback");
    EXPECT_EQ (header.getMixButton().getTooltip(), "Display Audio & Midi mix controls");

    // The track moves to another index: clicks still reach it, not its old slot.
    model.removeGroup ("Bass");
    model.addGroup ("Drums", "Drums", 0xff808080);

    click (header.getSoloButton());
    EXPECT_TRUE (keys (IDs::PlayAudio));
    click (header.getMidiPlayButton());
    EXPECT_TRUE (keys (IDs::PlayMidi));
    EXPECT_FALSE (model.getGroupBool (1, IDs::PlayMidi)) << "the track now in the old slot is untouched";
    click (header.getLayerButton (PitchModel::pitchKind));
    EXPECT_TRUE (keys (IDs::ShowNotes));
    ASSERT_NE (header.getMixButton().trackNameProvider, nullptr);
    EXPECT_EQ (header.getMixButton().trackNameProvider(), "Keys");
}

TEST_F (TrackHeadersTest, PlaybackButtonsFollowTheModelButLayerTogglesOnlyWrite)
{
    // The name contains a "|" that must be removed before the group is looked up.
    AudioTrackHeader header (model, "Ke|ys", juce::Colours::orange);
    EXPECT_TRUE (header.getSoloButton().getToggleState()) << "the separator is removed before the lookup";

    model.setPlayAudio (1, false);
    model.setPlayMidi (1, true);
    EXPECT_FALSE (header.getSoloButton().getToggleState());
    EXPECT_TRUE (header.getMidiPlayButton().getToggleState());

    // Setting index 0 to false and then Keys to true leaves the solo button on, showing that only
    // Keys' changes reach it.
    model.setPlayAudio (0, false);
    model.setPlayAudio (1, true);
    EXPECT_TRUE (header.getSoloButton().getToggleState()) << "another track's change is not ours";

    model.setLayerVisible (1, PitchModel::midiKind, false);
    // Layer buttons write to the model but do not read later model changes.
    EXPECT_TRUE (header.getLayerButton (PitchModel::midiKind).getToggleState()) << "kept as it was";
}

TEST_F (TrackHeadersTest, AMissingGroupStartsOffAndClicksChangeNothing)
{
    AudioTrackHeader header (model, "Nobody", juce::Colours::orange);
    EXPECT_FALSE (header.getSoloButton().getToggleState());
    EXPECT_FALSE (header.getMidiPlayButton().getToggleState());

    // Clears the recorded calls, so the check below sees only what the clicks caused.
    takeCalls();
    click (header.getSoloButton());
    click (header.getLayerButton (PitchModel::spectrogramKind));
    EXPECT_TRUE (takeCalls().empty());
}

class AraTrackHeaderTest : public TrackHeadersTest
{
protected:
    // entry is declared before host, so the host is built from it and destroyed before it.
    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
};

TEST_F (AraTrackHeaderTest, ShowsAndFollowsTheRegionSequence)
{
    auto* sequence = host.addRegionSequence ("Keys");
    AudioTrackHeaderAra header (model, *sequence);
    header.setBounds (0, 0, 120, 80);

    EXPECT_EQ (header.getNameLabel().getText(), "Keys");
    EXPECT_EQ (header.getTitle(), "Keys");
    // With no colour from the host, the header uses this fixed grey.
    EXPECT_EQ (header.getTrackColour(), juce::Colour (0xffd3d3d3)) << "no colour from the host";
    EXPECT_FALSE (header.getMidiPlayButton().getToggleState());

    host.updateRegionSequence (sequence, [] (ara::ARARegionSequenceProperties& p) { p.color = ara::ARAColor { 1.0f, 0.0f, 0.0f }; });
    EXPECT_EQ (header.getTrackColour(), juce::Colours::red);
    EXPECT_EQ (header.getNameLabel().getText(), "Keys") << "a colour change leaves the name";

    // The host renames the track: the label follows and clicks reach the renamed group.
    model.renameGroup (1, "Piano");
    host.updateRegionSequence (sequence, [] (ara::ARARegionSequenceProperties& p) { p.name = juce::String ("Piano"); });
    EXPECT_EQ (header.getNameLabel().getText(), "Piano");
    EXPECT_EQ (header.getNameLabel().getTooltip(), "Piano");
    click (header.getMidiPlayButton());
    EXPECT_TRUE (model.getGroupBool (1, IDs::PlayMidi));

    // An empty optional name gives the label "No track name" while getTrackName returns "no name".
    host.updateRegionSequence (sequence, [] (ara::ARARegionSequenceProperties& p) { p.name = std::optional<juce::String>(); });
    EXPECT_EQ (header.getNameLabel().getText(), "No track name");
    EXPECT_EQ (header.getTrackName(), "no name");

    writeSnapshot (paintToImage (header), "audio-track-header-ara");
}

TEST_F (AraTrackHeaderTest, ASequenceWithoutNameAndOneThatGoesFirst)
{
    // Default properties give the sequence no name.
    auto* sequence = host.addRegionSequence (ara::ARARegionSequenceProperties {});
    auto header = std::make_unique<AudioTrackHeaderAra> (model, *sequence);
    EXPECT_EQ (header->getNameLabel().getText(), "no name");

    // The host may destroy the sequence before the workspace rebuilds its headers.
    host.removeRegionSequence (sequence);
    EXPECT_EQ (header->getTrackName(), "no name");
    // The header is destroyed only after its sequence is gone, so its destruction must cope with
    // the missing sequence.
    header.reset();
}
} // namespace
