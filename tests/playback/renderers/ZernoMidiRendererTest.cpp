/*
 * Unit tests for ZernoMidiRenderer and BalanceStage. The fixture builds a model with groups "T"
 * and "U" and a renderer whose predicate accepts only "T". It prepares the renderer's player at 48
 * kHz with 512-sample blocks. Its helpers store layers with regions, render consecutive host
 * blocks into one buffer and measure RMS over time ranges. The tests cover audio gain and balance,
 * turning layers into tracks, the MIDI mix, re-seeking on jumps and loops, list edits, list
 * hand-off from model callbacks, steady rendering without allocation, and behaviour before
 * preparation.
 */
#include "playback/renderers/ZernoMidiRenderer.h"
#include "model/Identifiers.h"
#include "support/AllocationCounter.h"
#include "support/AudioProbe.h"
#include "support/PlaybackFixtures.h"
#include "support/analysis/NoteListFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace midirenderertest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// One block lasts 512 / 48000 ≈ 10.67 ms.
constexpr double blockSeconds = blockSize / rate;

TEST (BalanceStage, MovesStereoByTheBalanceMatrix)
{
    // balance is the setting under test; left and right are the outputs expected for the input (1,
    // 0.5).
    struct Case
    {
        float balance, left, right;
    };

    // Input (L, R) = (1, 0.5).
    const Case cases[] {
        { 0.0f, 1.0f, 0.5f },
        { 1.0f, 0.0f, 0.75f },           // (0, L/2 + R/2)
        { -1.0f, 0.75f, 0.0f },          // (L/2 + R/2, 0)
        { 0.5f, 0.5f, 0.625f },          // (0.5 L, 0.25 L + 0.75 R)
        { -0.5f, 0.875f, 0.25f },        // (0.75 L + 0.25 R, 0.5 R)
        { 7.0f, 0.0f, 0.75f },           // clamped to 1
        { std::nanf (""), 0.75f, 0.0f }, // not a number: -1
    };

    // A fresh stage per case keeps one balance from carrying into the next.
    for (const auto& c : cases)
    {
        BalanceStage stage;
        stage.setBalance (c.balance);
        float left[] { 1.0f, 1.0f };
        float right[] { 0.5f, 0.5f };
        stage.process (left, right, 2);

        EXPECT_FLOAT_EQ (left[1], c.left) << c.balance;
        EXPECT_FLOAT_EQ (right[1], c.right) << c.balance;
    }
}

class MidiRendererTest : public ::testing::Test
{
protected:
    // Every fixture test renders at 48 kHz in 512-sample blocks, since the player is prepared
    // here.
    MidiRendererTest()
    {
        model.addGroup ("T", "T", 0);
        model.addGroup ("U", "U", 0);
        renderer.getPlayer().prepareToPlay (blockSize, rate);
    }

    int group (const juce::String& name)
    {
        auto key = name;
        return model.findGroupIndex (key);
    }

    /** Stores a note layer and announces its region, as a controller does. */
    void addLayer (const juce::String& groupName, const juce::String& source, std::initializer_list<TestNote> notes,
                   double playbackStart = 0.0, double sourceStart = 0.0)
    {
        // The layer key is built from the source, the group and the values 1 and 0. The region
        // covers 100 s of playback from playbackStart, mapped onto 100 s of source from
        // sourceStart.
        model.storeNoteLayer ({ source.toStdString(), groupName.toStdString(), 1, 0 },
                              makeResult (notes, playbackStart, sourceStart));
        model.updateRegion (groupName, source, playbackStart, playbackStart + 100.0, sourceStart, sourceStart + 100.0);
    }

    /** Renders blocks as a playing host does from the given time; input: every sample of
        every channel is set to it before the block is rendered.
    */
    juce::AudioBuffer<float> play (double fromSeconds, int blocks, bool keepAudio = false, float input = 0.0f,
                                   int channels = 2)
    {
        // All blocks lie back to back in one buffer; play (1.0, 40) gives 40 × 512 = 20480
        // samples.
        juce::AudioBuffer<float> out (channels, blocks * blockSize);

        for (int b = 0; b < blocks; ++b)
            playBlock (out, b * blockSize, fromSeconds + b * blockSeconds, keepAudio, input);

        return out;
    }

    void playBlock (juce::AudioBuffer<float>& out, int at, double seconds, bool keepAudio = false, float input = 0.0f)
    {
        // The block points into out's memory at offset at, so the renderer writes straight into
        // the result.
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), at, blockSize);

        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), input, blockSize);

        renderer.renderNextBlock (block, seconds, keepAudio);
    }

    static double level (const juce::AudioBuffer<float>& out, int channel, double from, double to)
    {
        // Converts seconds to sample indices; level (out, 0, 0.11, 0.3) measures 9120 samples from
        // sample 5280.
        return AudioProbe::rms (out, channel, (int) (from * rate), (int) ((to - from) * rate));
    }

    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    testplayback::PianoFactory pianos;
    ZernoMidiRenderer renderer { model, &pianos.factory, [] (const juce::String& g) { return g == "T"; } };
};

TEST_F (MidiRendererTest, PlaysNothingUntilTheGroupsSettingsArrive)
{
    // No settings have been synced and no model change has arrived. So even with input 0.5 and
    // keepAudio true, the renderer reports neither audio nor MIDI, and the output is expected to
    // be exactly zero.
    const auto out = play (0.0, 2, true, 0.5f);

    EXPECT_FALSE (renderer.isPlayingAudio());
    EXPECT_FALSE (renderer.isPlayingMidi());
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

TEST_F (MidiRendererTest, IncomingAudioFollowsTheTracksAudioSettings)
{
    struct Case
    {
        const char* what;
        bool playAudio;
        float gain, balance;
        bool keepAudio;
        int channels;
        // One expected value per channel; entries past channels are unused.
        float expected[3];
    };

    // Input 0.5 on every channel; the third channel is not the track's pair and is left alone.
    const Case cases[] {
        { "unity", true, 1.0f, 0.0f, true, 3, { 0.5f, 0.5f, 0.5f } },
        { "gain", true, 0.5f, 0.0f, true, 3, { 0.25f, 0.25f, 0.5f } },
        { "gain and balance", true, 2.0f, 0.5f, true, 2, { 0.5f, 1.0f } },
        { "balance left", true, 1.0f, -1.0f, true, 2, { 0.5f, 0.0f } },
        { "mono: gain, no balance", true, 0.5f, 1.0f, true, 1, { 0.25f } },
        { "audio off", false, 1.0f, 0.0f, true, 3, { 0.0f, 0.0f, 0.0f } },
        { "gain 0", true, 0.0f, 0.0f, true, 2, { 0.0f, 0.0f } },
        { "no track audio in the block", true, 1.0f, 0.0f, false, 2, { 0.0f, 0.0f } },
    };

    // The "gain and balance" case traced: gain 2 turns each 0.5 into 1.0. Balance 0.5 then gives
    // left 0.5 × 1 = 0.5 and right 0.25 × 1 + 0.75 × 1 = 1.0.
    for (const auto& c : cases)
    {
        model.setPlayAudio (group ("T"), c.playAudio);
        model.setAudioPlayVol (group ("T"), c.gain);
        model.setAudioPlayPan (group ("T"), c.balance);
        // Each case re-syncs after writing the model, so the renderer sees that case's values and
        // not the previous case's.
        renderer.syncGroupSettings ("T");

        const auto out = play (0.0, 1, c.keepAudio, 0.5f, c.channels);

        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_FLOAT_EQ (out.getSample (channel, 100), c.expected[channel]) << c.what << ", channel " << channel;
    }
}

TEST_F (MidiRendererTest, SettingsOfOtherGroupsChangeNothing)
{
    // T is synced before U is changed; the checks then expect T's defaults (audio on, MIDI off,
    // gain 1, balance 0) and no tracks from U's layer.
    renderer.syncGroupSettings ("T");
    model.setAudioPlayVol (group ("U"), 0.25f);
    model.setAudioPlayPan (group ("U"), 0.5f);
    model.setPlayMidi (group ("U"), true);
    model.setPlayAudio (group ("U"), false);
    addLayer ("U", "u", { { 0.0f, 1.0f, 60 } });

    EXPECT_TRUE (renderer.isPlayingAudio());
    EXPECT_FALSE (renderer.isPlayingMidi());
    EXPECT_EQ (renderer.getAudioGain(), 1.0f);
    EXPECT_EQ (renderer.getBalance().getBalance(), 0.0f);
    EXPECT_TRUE (renderer.getPlayer().getTracks().empty());
}

TEST_F (MidiRendererTest, LayersBecomeActiveTracksWithTheirNotesAndOffset)
{
    // Layer "a" maps source 8 s to playback 10 s, shifting its notes by +2 s.
    addLayer ("T", "a", { { 9.0f, 9.5f, 60 } }, 10.0, 8.0);
    addLayer ("T", "b", { { 0.0f, 1.0f, 64 } });

    auto& player = renderer.getPlayer();
    ASSERT_EQ (player.getTracks().size(), 2u);
    EXPECT_TRUE (player.isTrackActive ("T|a"));
    EXPECT_TRUE (player.isTrackActive ("T|b"));

    const auto track = player.getTrack ("T|a");
    EXPECT_EQ (track->getNoteList(), model.getLayer ("T|a")->notes);
    EXPECT_NE (track->getSynth(), nullptr);
    EXPECT_EQ (track->getSynth()->getInstrumentName(), "piano");

    // The note at source 9 s plays at song time 9 + (10 - 8) = 11 s.
    model.setPlayMidi (group ("T"), true);
    // Starting at 10.9 s puts the note 0.1 s into the buffer, so the first 0.09 s must be silent
    // and 0.11 to 0.3 s must sound.
    const auto out = play (10.9, 30);
    EXPECT_LT (level (out, 0, 0.0, 0.09), 1.0e-6);
    EXPECT_GT (level (out, 0, 0.11, 0.3), 1.0e-3);

    // Removing a layer drops its track; removing the group below leaves no tracks at all.
    model.removeLayer ("T", "b");
    EXPECT_EQ (player.getTrack ("T|b"), nullptr);
    EXPECT_FALSE (player.isTrackActive ("T|b"));

    model.removeGroup ("T");
    EXPECT_TRUE (player.getTracks().empty());
}

TEST_F (MidiRendererTest, TrackMixFollowsTheGroupsMidiSettings)
{
    addLayer ("T", "a", { { 0.0f, 2.0f, 60 } });
    model.setPlayMidi (group ("T"), true);

    const auto render = [&]
    {
        // Each render rewinds the active tracks and the player position to 0, so every mix setting
        // is measured over the same start of the note.
        renderer.getPlayer().reseekActiveTracks (0.0);
        renderer.getPlayer().position = 0;
        const auto out = play (0.0, 20);
        return std::pair { level (out, 0, 0.0, 0.2), level (out, 1, 0.0, 0.2) };
    };

    const auto [left, right] = render();
    ASSERT_GT (left, 1.0e-3);
    EXPECT_NEAR (left, right, left * 1.0e-4);

    model.setMidiVol (group ("T"), 0.5f);
    const auto [halfLeft, halfRight] = render();
    EXPECT_NEAR (halfLeft, 0.5 * left, left * 1.0e-3);

    model.setMidiVol (group ("T"), 1.0f);
    model.setMidiPan (group ("T"), 1.0f);
    const auto [hardLeft, hardRight] = render();
    EXPECT_EQ (hardLeft, 0.0);
    // Hard right leaves the left channel silent and the right channel √2 louder than at centre
    // pan.
    EXPECT_NEAR (hardRight, right * std::sqrt (2.0), right * 1.0e-3);

    model.setMidiPan (group ("T"), 0.5f);
    // 0.3827 equals cos (3π/8): pan 0.5 lies three quarters of the way from hard left to hard
    // right, and 0.75 × π/2 = 3π/8.
    EXPECT_NEAR (renderer.getPlayer().getTrack ("T|a")->getPanLeftGain(), 0.3827f, 1.0e-4f);

    // Notes off: nothing is added and the block's audio still follows the audio settings.
    model.setPlayMidi (group ("T"), false);
    // With MIDI off, input 0.25 kept at unity gain keeps both channels' peak at 0.25.
    const auto muted = play (0.0, 4, true, 0.25f);
    EXPECT_FLOAT_EQ (muted.getMagnitude (0, 0, muted.getNumSamples()), 0.25f);
    EXPECT_FLOAT_EQ (muted.getMagnitude (1, 0, muted.getNumSamples()), 0.25f);
}

TEST_F (MidiRendererTest, NotesFollowThePlayPositionAcrossJumpsAndLoops)
{
    addLayer ("T", "a", { { 0.5f, 0.6f, 60 }, { 2.0f, 4.0f, 67 } });
    model.setPlayMidi (group ("T"), true);

    // A loop from 0.4 s to 0.7 s: the note at 0.5 s sounds in every pass.
    constexpr int loopBlocks = 28;
    // 28 blocks × 512 / 48000 ≈ 0.299 s, so each pass spans 0.4 to 0.7 s and puts the note at 0.5
    // s 0.1 s into the pass.
    juce::AudioBuffer<float> out (2, 3 * loopBlocks * blockSize);

    for (int pass = 0; pass < 3; ++pass)
        for (int b = 0; b < loopBlocks; ++b)
            playBlock (out, (pass * loopBlocks + b) * blockSize, 0.4 + b * blockSeconds);

    for (int pass = 0; pass < 3; ++pass)
    {
        const auto passStart = pass * loopBlocks * blockSeconds;
        EXPECT_LT (level (out, 0, passStart + 0.01, passStart + 0.09), 1.0e-4) << "pass " << pass;
        EXPECT_GT (level (out, 0, passStart + 0.11, passStart + 0.2), 1.0e-3) << "pass " << pass;
    }

    // A jump into the middle of the long note does not restart it; a jump out of a note stops it at once.
    const auto middle = play (3.0, 10);
    EXPECT_EQ (middle.getMagnitude (0, middle.getNumSamples()), 0.0f);

    // Plays into the long note from 1.9 s, then jumps to 10 s, where every sample must be zero.
    play (1.9, 20);
    const auto away = play (10.0, 4);
    EXPECT_EQ (away.getMagnitude (0, away.getNumSamples()), 0.0f);
}

TEST_F (MidiRendererTest, OnlyJumpsOfMoreThanTwentySamplesReseek)
{
    addLayer ("T", "a", { { 0.0f, 5.0f, 60 } });
    model.setPlayMidi (group ("T"), true);
    play (0.0, 10);

    // The next block's host time, 20 samples early: the note goes on sounding.
    auto& player = renderer.getPlayer();
    // position is the player's next sample. The host time below lands 20 samples before it, and
    // the extra 0.5 places the time in the middle of that sample.
    const auto next = player.position.load();
    auto out = play ((next - 20 + 0.5) / rate, 1);
    EXPECT_GT (out.getMagnitude (0, 0, blockSize), 1.0e-3f);

    // A jump of 21 samples exceeds the tolerance, and the block is expected to be completely
    // silent.
    out = play ((player.position.load() - 21 + 0.5) / rate, 1);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f) << "the jump stops the note without a tail";
}

TEST_F (MidiRendererTest, AJumpSeenWhileTheTrackListIsBusyIsRetried)
{
    addLayer ("T", "a", { { 0.0f, 5.0f, 60 } });
    model.setPlayMidi (group ("T"), true);
    play (0.0, 10);

    auto& player = renderer.getPlayer();
    // The tracks lock is held while the block at 3.0 s renders, so the re-seek is expected to
    // happen on the following block.
    player.getTracksLock().enter();
    play (3.0, 1);
    player.getTracksLock().exit();

    const auto track = player.getTrack ("T|a");
    const auto out = play (3.0 + blockSeconds, 1);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f) << "the retried re-seek stops the note";
    // Two blocks after 3.0 s the expected position is (3.0 + 1024 / 48000) × 48000 = 145024
    // samples.
    EXPECT_NEAR (track->getPosition(), (3.0 + 2 * blockSeconds) * rate, 1.0);
}

TEST_F (MidiRendererTest, NotesSwitchedOnInTheMiddleOfPlaybackComeInAtTheHostsPosition)
{
    addLayer ("T", "a", { { 0.5f, 0.7f, 60 }, { 1.2f, 1.5f, 67 } });

    // A second of playback with the notes off: the player is not advanced meanwhile.
    play (0.0, (int) (1.0 / blockSeconds));
    model.setPlayMidi (group ("T"), true);
    const auto out = play (1.0, 40);

    // The first note lies behind the host; the second sounds at its time, not one second late.
    EXPECT_LT (level (out, 0, 0.0, 0.19), 1.0e-6);
    // Rendering from 1.0 s puts the note at 1.2 s 0.2 s into the buffer. The 4800-sample (0.1 s)
    // window from 0.21 s is checked for pitch 67 and against pitch 60.
    EXPECT_GT (AudioProbe::toneMagnitude (out.getReadPointer (0, (int) (0.21 * rate)), 4800, AudioProbe::noteFrequency (67), rate), 0.005);
    EXPECT_LT (AudioProbe::toneMagnitude (out.getReadPointer (0, (int) (0.21 * rate)), 4800, AudioProbe::noteFrequency (60), rate), 0.001);
}

TEST_F (MidiRendererTest, EditsAreHeardOnceTheListsStampChanges)
{
    addLayer ("T", "a", { { 0.3f, 0.4f, 60 } });
    model.setPlayMidi (group ("T"), true);
    const auto list = model.getLayer ("T|a")->notes;

    // Removed ahead of the play position, while playing on without a jump: not heard.
    play (0.0, 10);
    // After ten blocks (≈ 0.107 s) the removed note at 0.3 s still lies ahead of the play
    // position.
    list->remove (list->byStart.front().get());
    auto out = play (10 * blockSeconds, 40);
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);

    // Added ahead of it: heard at its time.
    auto note = testnotes::makeNote (0.6f, 0.8f, 72);
    note->velocity = 0.8f;
    list->insert (std::move (note));
    // from = 50 blocks ≈ 0.533 s, so the added note at 0.6 s lies about 0.067 s into the buffer;
    // each check keeps 10 ms clear of that time.
    const auto from = 50 * blockSeconds;
    out = play (from, 20);
    EXPECT_LT (level (out, 0, 0.0, 0.6 - from - 0.01), 1.0e-6);
    EXPECT_GT (level (out, 0, 0.6 - from + 0.01, 0.2), 1.0e-3);
}

TEST_F (MidiRendererTest, FilteredAndChangedLayersHandTheirListToTheTrack)
{
    addLayer ("T", "a", { { 0.0f, 1.0f, 60 } });
    const auto track = renderer.getPlayer().getTrack ("T|a");
    // The renderer is called through its PitchModel::Listener interface to fire the model
    // callbacks by hand.
    auto& listener = static_cast<PitchModel::Listener&> (renderer);

    auto replacement = makeNoteList ({ { 0.0f, 1.0f, 62 } });
    model.getLayer ("T|a")->notes = replacement;
    listener.layerNotesFiltered ("T", "T|a");
    EXPECT_EQ (track->getNoteList(), replacement) << "the model names the whole layer key";

    replacement = makeNoteList ({ { 0.0f, 1.0f, 64 } });
    model.getLayer ("T|a")->notes = replacement;
    listener.layerNotesChanged ("T|a", true, false);
    EXPECT_EQ (track->getNoteList(), replacement);

    // A group the predicate rejects and a missing source leave the track's list as it was.
    renderer.refreshTrackNotes ("U", "a");
    renderer.refreshTrackNotes ("T", "missing");
    EXPECT_EQ (track->getNoteList(), replacement);
}

TEST_F (MidiRendererTest, SteadyRenderingNeitherAllocatesNorFrees)
{
    // Three layers of dense notes, with gain and balance on the audio, jumps and a loop.
    for (const auto* source : { "a", "b", "c" })
    {
        // Each layer is created empty, then filled in place; refreshTrackNotes hands the filled
        // list to its track.
        addLayer ("T", source, {});
        const auto list = model.getLayer (juce::String ("T|") + source)->notes;

        for (int n = 0; n < 500; ++n)
        {
            // Pitches spread over 21 to 108; for n = 1 and source 'a' (97), (7 + 97) % 88 = 16
            // gives pitch 37.
            auto note = testnotes::makeNote (n * 0.02f, n * 0.02f + 0.3f, 21 + (n * 7 + source[0]) % 88);
            note->velocity = 0.7f;
            list->insert (std::move (note));
        }

        renderer.refreshTrackNotes ("T", source);
    }

    model.setPlayMidi (group ("T"), true);
    model.setAudioPlayVol (group ("T"), 0.8f);
    model.setAudioPlayPan (group ("T"), 0.3f);

    juce::AudioBuffer<float> block (2, blockSize);
    float loudest = 0.0f;
    support::AllocationCounter counter;

    for (int b = 0; b < 600; ++b)
    {
        block.clear();
        // The first 300 blocks run forward from 0. After that, time repeats the 100 blocks from
        // 1.0 s, jumping back each time b reaches a multiple of 100.
        const auto seconds = b < 300 ? b * blockSeconds : 1.0 + (b % 100) * blockSeconds;
        renderer.renderNextBlock (block, seconds, true);
        loudest = std::max (loudest, block.getMagnitude (0, 0, blockSize));
    }

    counter.stop();
    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_EQ (counter.getFrees(), 0);
    // A non-trivial peak shows notes were rendered during the counted blocks.
    EXPECT_GT (loudest, 1.0e-2f);
}

TEST (MidiRendererBeforePreparation, TracksStartAtTimeZeroAndFollowTheHostOncePrepared)
{
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("T", "T", 0);
    testplayback::PianoFactory pianos;
    ZernoMidiRenderer renderer { model, &pianos.factory, [] (const juce::String& g) { return g == "T"; } };

    model.storeNoteLayer ({ "a", "T", 1, 0 }, makeResult ({ { 1.0f, 2.0f, 60 } }));
    model.updateRegion ("T", "a", 0.0, 100.0, 0.0, 100.0);
    model.setPlayMidi (0, true);

    // The track exists and sits at position 0 before the player is prepared.
    const auto track = renderer.getPlayer().getTrack ("T|a");
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getPosition(), 0);

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    renderer.renderNextBlock (block, 0.99, false);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f) << "nothing renders before preparation";

    // Once prepared, host times from 0.99 s are expected to bring in the note at 1.0 s within ten
    // blocks.
    renderer.getPlayer().prepareToPlay (blockSize, rate);
    float loudest = 0.0f;

    for (int b = 0; b < 10; ++b)
    {
        renderer.renderNextBlock (block, 0.99 + b * blockSeconds, false);
        loudest = std::max (loudest, block.getMagnitude (0, 0, blockSize));
    }

    EXPECT_GT (loudest, 1.0e-3f);
}
} // namespace midirenderertest
