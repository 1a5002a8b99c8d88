/*
 * Checks the MIDI track on its own: which note-on and note-off events it sends each block, at
 * which sample and with which bytes. It also covers how seeks, edits of the shared note list and a
 * list held busy elsewhere change those events, how pan becomes channel gains, and how rendering
 * through a synth follows gain, pan, host block size and a swapped list. Most tests build a
 * prepared, playing track with playingTrack and pull events over enough blocks, using blocksFor to
 * count them. Positions are song samples at 48 kHz, so a time in seconds times 48000 gives the
 * expected sample.
 */
#include "playback/midi/ListLockoutReporter.h"
#include "playback/midi/MidiTrack.h"
#include "support/AudioProbe.h"
#include "support/CerrCapture.h"
#include "support/PlaybackFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace miditracktest
{
using namespace testplayback;
using testplayback::makeNoteList; // not the analysis fixtures' global one

// Every expected sample in this file is seconds times this rate; for example, 1.5 s gives 72000.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Prepares before setNotes because a track without a rate cannot turn the seek seconds into a
// position and stays at 0, as UnpreparedTrackSendsNothingUntilPrepared shows. timeOffset shifts
// every note's times, and seconds is where playback starts.
std::shared_ptr<MidiTrack> playingTrack (std::shared_ptr<NoteEventList> list, double timeOffset = 0.0, double seconds = 0.0)
{
    auto track = std::make_shared<MidiTrack>();
    track->prepareToPlay (blockSize, rate);
    track->setNotes (std::move (list), timeOffset, seconds);
    track->setPlayState (MidiTrack::statePlaying);
    return track;
}

int blocksFor (double seconds) { return (int) std::ceil (seconds * rate / blockSize); }

TEST (MidiTrackEvents, NoteTimesPlusOffsetGiveSongSamples)
{
    // The note at 1.0–1.5 s plus the 2.0 s offset lands at 3.0 s and 3.5 s, that is, samples
    // 144000 and 168000. Velocity 0.5 gives byte 64 for both events.
    auto track = playingTrack (makeNoteList ({ { 1.0f, 1.5f, 60, 0.5f } }), 2.0);
    const auto sent = pullEvents (*track, blocksFor (4.0), blockSize);

    const std::vector<SentEvent> expected { { 144000, 0x90, 60, 64 }, { 168000, 0x80, 60, 64 } };
    EXPECT_EQ (sent, expected);
}

TEST (MidiTrackEvents, VelocityBytesAndPitchMask)
{
    // onVelocity and offVelocity are the expected data bytes, and note is the pitch expected after
    // masking.
    struct Case { float velocity; int pitch; int onVelocity; int offVelocity; int note; };
    // Velocity is scaled by 127, rounded and held at 127 at most; 0.8 gives 101.6, so 102. A
    // note-on never goes below 1, while the note-off may be 0. Pitch keeps only its low seven
    // bits, so 128 + 66 sends 66.
    const Case cases[] {
        { 1.0f, 60, 127, 127, 60 },
        { 0.5f, 61, 64, 64, 61 },       // 63.5 rounds to even
        { 0.001f, 62, 1, 0, 62 },       // byte 0 would turn the note-on into a note-off
        { 0.0f, 63, 1, 0, 63 },
        { 1.7f, 64, 127, 127, 64 },
        { -0.3f, 65, 1, 0, 65 },
        { 0.8f, 128 + 66, 102, 102, 66 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitch);
        // 0.1 s and 0.2 s are samples 4800 and 9600.
        auto track = playingTrack (makeNoteList ({ { 0.1f, 0.2f, c.pitch, c.velocity } }));
        const auto sent = pullEvents (*track, blocksFor (0.3), blockSize);

        ASSERT_EQ (sent.size(), 2u);
        EXPECT_EQ (sent[0], (SentEvent { 4800, 0x90, c.note, c.onVelocity }));
        EXPECT_EQ (sent[1], (SentEvent { 9600, 0x80, c.note, c.offVelocity }));
    }
}

TEST (MidiTrackEvents, NotesWithoutLengthInSamplesSendNothing)
{
    // One sample's length in seconds, used to build notes shorter and longer than a sample.
    const auto oneSample = (float) (1.0 / rate);
    auto track = playingTrack (makeNoteList ({
        { 0.0f, 0.0f, 50 },                      // both clamped to 0 by the collectors
        { 0.1f, 0.1f, 51 },
        { 0.2f, 0.2f + oneSample * 0.25f, 52 },  // same sample
        { 0.3f, 0.3f + oneSample * 1.5f, 53 },   // one sample long: plays
    }));

    const auto sent = pullEvents (*track, blocksFor (0.5), blockSize);

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].note, 53);
    EXPECT_EQ (sent[0].status, 0x90);
    EXPECT_EQ (sent[1].status, 0x80);
    EXPECT_GT (sent[1].sample, sent[0].sample);
}

TEST (MidiTrackEvents, NoteOffPrecedesNoteOnAtTheSameSample)
{
    // Both notes are pitch 60 and meet at 0.2 s (sample 9600). The first note's note-off must come
    // before the second note's note-on, so a receiver ends the old note before the new one starts.
    auto track = playingTrack (makeNoteList ({ { 0.1f, 0.2f, 60 }, { 0.2f, 0.3f, 60 } }));
    const auto sent = pullEvents (*track, blocksFor (0.4), blockSize);

    ASSERT_EQ (sent.size(), 4u);
    EXPECT_EQ (sent[1].sample, sent[2].sample);
    EXPECT_EQ (sent[1].status, 0x80);
    EXPECT_EQ (sent[2].status, 0x90);
}

TEST (MidiTrackEvents, EventOnTheWindowEndGoesToTheLastSample)
{
    // 512 samples at 48 kHz end the first block exactly at the note's start.
    auto track = playingTrack (makeNoteList ({ { (float) (512.0 / rate), 0.5f, 60 } }));
    // Pulls a single block directly, not through pullEvents, to see the raw sample position inside
    // the buffer.
    juce::MidiBuffer midi;
    track->getNextMidiEvents (midi, blockSize, 1.0f);

    ASSERT_EQ (midi.getNumEvents(), 1);
    // The note falls on sample 512, exactly the first block's end. It is sent in this block at its
    // last sample, 511, rather than waiting for the next block.
    EXPECT_EQ ((*midi.begin()).samplePosition, blockSize - 1);
    EXPECT_EQ (track->getPosition(), blockSize);
}

TEST (MidiTrackEvents, SeekIntoANoteSendsOnlyItsNoteOff)
{
    // Starting at 1.0 s (sample 48000) puts the position inside the note that runs from 0.5 s to
    // 1.5 s.
    auto track = playingTrack (makeNoteList ({ { 0.5f, 1.5f, 60 }, { 2.0f, 2.5f, 62 } }), 0.0, 1.0);
    EXPECT_EQ (track->getPosition(), 48000);

    const auto sent = pullEvents (*track, blocksFor (2.0), blockSize);
    // The note already sounding sends only its note-off, at 1.5 s (sample 72000), then the later
    // note sends its on and off at 96000 and 120000. 102 is the byte expected for notes built
    // without a velocity here, the same byte 0.8 gives in the velocity cases.
    const std::vector<SentEvent> expected {
        { 72000, 0x80, 60, 102 }, { 96000, 0x90, 62, 102 }, { 120000, 0x80, 62, 102 }
    };
    EXPECT_EQ (sent, expected);
}

TEST (MidiTrackEvents, EditsOfThePlayingListAreHeardFromThePosition)
{
    auto list = makeNoteList ({ { 0.5f, 0.6f, 60 }, { 1.0f, 1.1f, 62 } });
    auto track = playingTrack (list);
    // 24 blocks are 12288 samples, about 0.256 s, which is before any note has started.
    pullEvents (*track, blocksFor (0.25), blockSize);

    // Edits ahead of the position: one note removed, one added, one behind it.
    list->remove (list->byStart[1].get());
    list->insert (makeEvent ({ 0.7f, 0.8f, 64 }));
    // This note starts at 0.1 s, behind the position, so its note-on is never sent, but its
    // note-off at 0.9 s is.
    list->insert (makeEvent ({ 0.1f, 0.9f, 66 }));

    const auto sent = pullEvents (*track, blocksFor (1.0), blockSize);
    std::vector<int> notesOn, notesOff;

    for (const auto& e : sent)
        (e.status == 0x90 ? notesOn : notesOff).push_back (e.note);

    // Events come out in time order: note-ons for 60 at 0.5 s and 64 at 0.7 s, then note-offs for
    // 60 at 0.6 s, 64 at 0.8 s and 66 at 0.9 s.
    EXPECT_EQ (notesOn, (std::vector<int> { 60, 64 }));
    EXPECT_EQ (notesOff, (std::vector<int> { 60, 64, 66 }));
}

TEST (MidiTrackEvents, BusyListSkipsTheBlockAndCatchesUpAfter)
{
    // 0.015 s is sample 720, inside the second block (512–1023), which runs while the list is
    // busy.
    auto list = makeNoteList ({ { 0.015f, 0.5f, 60 } });
    auto track = playingTrack (list);
    juce::MidiBuffer midi;
    track->getNextMidiEvents (midi, blockSize, 1.0f);
    ASSERT_TRUE (midi.isEmpty());

    const auto lockOutsBefore = ListLockoutReporter::getCount();
    // While the list is held, the next two blocks give up reading it, and each lock-out adds one
    // to the reporter's count.
    list->enter();
    track->getNextMidiEvents (midi, blockSize, 1.0f);
    track->getNextMidiEvents (midi, blockSize, 1.0f);
    list->exit();

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (track->getPosition(), 3 * blockSize) << "the position moves on";
    EXPECT_EQ (ListLockoutReporter::getCount(), lockOutsBefore + 2);

    {
        // The lines are written later, off the audio thread.
        const testsupport::CerrCapture debuggerOutput;
        // SharedResourcePointer reaches the one shared reporter whose count the lock-outs raised.
        // flush writes the pending line carrying the running count.
        juce::SharedResourcePointer<ListLockoutReporter> reporter;
        reporter->flush();
        EXPECT_NE (debuggerOutput.text().find ("!!!getNextMidiEvents LOCKED OUT : cnt = " + std::to_string (lockOutsBefore + 2) + "\n"),
                   std::string::npos) << debuggerOutput.text();
    }

    // The note that started while the list was busy is sent at the next block's first sample.
    track->getNextMidiEvents (midi, blockSize, 1.0f);
    ASSERT_EQ (midi.getNumEvents(), 1);
    // The note due at sample 720 is now behind the position (1536). It goes out at offset 0 of the
    // first block that can read the list again.
    EXPECT_EQ ((*midi.begin()).samplePosition, 0);
    EXPECT_EQ ((*midi.begin()).data[0], 0x90);
}

TEST (MidiTrackEvents, SeekWhileTheListIsBusyRecomputesOnTheNextBlock)
{
    auto list = makeNoteList ({ { 0.5f, 0.6f, 60 }, { 1.5f, 1.6f, 62 } });
    auto track = playingTrack (list);

    list->enter();
    // The seek goes through at once and moves the position to 48000, even though the list is held
    // during it.
    track->seekTo (1.0);
    list->exit();
    EXPECT_EQ (track->getPosition(), 48000);

    const auto sent = pullEvents (*track, blocksFor (1.0), blockSize);
    ASSERT_EQ (sent.size(), 2u) << "nothing of the note before the seek is replayed";
    // Note 62 at 1.5 s is sample 72000. Note 60 ended at 0.6 s, before the seek point, so it sends
    // no event.
    EXPECT_EQ (sent[0], (SentEvent { 72000, 0x90, 62, 102 }));
}

TEST (MidiTrackEvents, UnpreparedTrackSendsNothingUntilPrepared)
{
    auto track = std::make_shared<MidiTrack>();
    // The 5 s seek is asked before the track knows its rate, so the position stays at 0.
    track->setNotes (makeNoteList ({ { 0.1f, 0.2f, 60 } }), 0.0, 5.0);
    track->setPlayState (MidiTrack::statePlaying);

    EXPECT_EQ (track->getPosition(), 0);
    EXPECT_TRUE (pullEvents (*track, 4, blockSize).empty());
    EXPECT_EQ (track->getPosition(), 0);

    // A NaN seek leaves the position unchanged.
    track->seekTo (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (track->getPosition(), 0);

    // Once prepared, the track plays from 0, not from the 5 s asked earlier, so the note at 0.1 s
    // arrives at sample 4800.
    track->prepareToPlay (blockSize, rate);
    const auto sent = pullEvents (*track, blocksFor (0.3), blockSize);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].sample, 4800);
}

TEST (MidiTrackEvents, StoppedOrListlessTracksStayPut)
{
    auto stopped = playingTrack (makeNoteList ({ { 0.0f, 0.1f, 60 } }));
    stopped->setPlayState (MidiTrack::stateStopped);
    // A stopped track sends nothing, and its position does not move.
    EXPECT_TRUE (pullEvents (*stopped, 3, blockSize).empty());
    EXPECT_EQ (stopped->getPosition(), 0);

    auto listless = std::make_shared<MidiTrack>();
    listless->prepareToPlay (blockSize, rate);
    listless->setPlayState (MidiTrack::statePlaying);
    // With no list set, a playing track sends nothing and its position stays at 0.
    EXPECT_TRUE (pullEvents (*listless, 3, blockSize).empty());
    EXPECT_EQ (listless->getPosition(), 0);

    // An empty list still counts as a list, so the position advances three blocks, to 1536.
    auto empty = playingTrack (makeNoteList ({}));
    EXPECT_TRUE (pullEvents (*empty, 3, blockSize).empty());
    EXPECT_EQ (empty->getPosition(), 3 * blockSize);
}

TEST (MidiTrackPan, EqualPowerGains)
{
    struct Case { float pan, left, right; };
    // Left is cos and right is sin of (pan + 1) · π/4. Pan 0.5 gives 3π/8, that is, 0.3827 and
    // 0.9239; pan 0 gives 0.7071 on both sides.
    const Case cases[] {
        { -1.0f, 1.0f, 0.0f }, { 0.0f, 0.70710677f, 0.70710677f }, { 0.5f, 0.38268343f, 0.92387953f }, { 1.0f, 0.0f, 1.0f },
    };

    MidiTrack track;
    // A new track starts centred.
    EXPECT_FLOAT_EQ (track.getPanLeftGain(), 0.70710677f);

    for (const auto& c : cases)
    {
        track.setPan (c.pan);
        EXPECT_FLOAT_EQ (track.getPan(), c.pan);
        EXPECT_NEAR (track.getPanLeftGain(), c.left, 1.0e-6f) << c.pan;
        EXPECT_NEAR (track.getPanRightGain(), c.right, 1.0e-6f) << c.pan;
    }
}

class MidiTrackRender : public ::testing::Test
{
protected:
    std::shared_ptr<MidiTrack> pianoTrack (std::shared_ptr<NoteEventList> list)
    {
        auto track = std::make_shared<MidiTrack>();
        track->setSynth (pianos.piano());
        track->prepareToPlay (blockSize, rate);
        track->setNotes (std::move (list), 0.0, 0.0);
        track->setPlayState (MidiTrack::statePlaying);
        return track;
    }

    // Cuts out into host blocks of hostBlock samples, the last of which may be shorter. Each block
    // is a JUCE view onto out's own channel data at offset start, so renderNextBlock writes
    // straight into out.
    static juce::AudioBuffer<float> render (MidiTrack& track, int length, int hostBlock = blockSize, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, length);
        out.clear();

        for (int start = 0; start < length; start += hostBlock)
        {
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start, std::min (hostBlock, length - start));
            track.renderNextBlock (juce::AudioSourceChannelInfo (block), 1.0f, 1.0);
        }

        return out;
    }

    PianoFactory pianos;
};

TEST_F (MidiTrackRender, GainAndPanPlaceAMonoSource)
{
    const auto notes = [] { return makeNoteList ({ { 0.0f, 0.2f, 60, 1.0f } }); };
    auto reference = pianoTrack (notes());
    // 12000 samples are 0.25 s, which covers the 0.2 s note. The rms check makes sure the note is
    // audible, so the comparisons below are not trivially against zero.
    const auto unity = render (*reference, 12000);
    ASSERT_GT (AudioProbe::rms (unity, 0, 0, 12000), 1.0e-3);

    struct Case { float gain, pan; int channels; };
    // The last case renders into one channel; there pan does not apply and only gain scales the
    // source.
    const Case cases[] { { 0.5f, 0.5f, 2 }, { 2.0f, -1.0f, 2 }, { 0.25f, 1.0f, 2 }, { 0.5f, 1.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gain) + " " + juce::String (c.pan) + " " + juce::String (c.channels));
        auto track = pianoTrack (notes());
        track->gain = c.gain;
        track->setPan (c.pan);
        const auto out = render (*track, 12000, blockSize, c.channels);

        // The reference at pan 0 carries the synth's left channel times cos(pi/4).
        const auto source = [&] (int i) { return unity.getSample (0, i) / 0.70710677f; };
        // For example, gain 0.5 at pan 0.5 expects 0.5 · 0.3827 on the left and 0.5 · 0.9239 on
        // the right.
        const float expectedGains[2] { c.channels == 1 ? c.gain : c.gain * track->getPanLeftGain(), c.gain * track->getPanRightGain() };

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < 12000; i += 7)
                ASSERT_NEAR (out.getSample (channel, i), source (i) * expectedGains[channel], 1.0e-5f) << channel << " " << i;
    }
}

TEST_F (MidiTrackRender, BlocksLargerThanPreparedRenderInPieces)
{
    // Three notes, two of them overlapping, all within the first 0.2 s.
    const auto notes = [] { return makeNoteList ({ { 0.01f, 0.03f, 60 }, { 0.02f, 0.05f, 64 }, { 0.06f, 0.2f, 67 } }); };
    auto prepared = pianoTrack (notes());
    auto oversized = pianoTrack (notes());

    const auto expected = render (*prepared, 16384, blockSize);
    // Host blocks of 4096 are eight times the prepared 512. The output must still match the
    // 512-sample render sample for sample, 16384 samples in all.
    const auto out = render (*oversized, 16384, 4096);

    ASSERT_GT (AudioProbe::rms (expected, 0, 0, 16384), 1.0e-3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 16384; ++i)
            ASSERT_NEAR (out.getSample (channel, i), expected.getSample (channel, i), 1.0e-6f) << i;
}

TEST_F (MidiTrackRender, UnpreparedTrackRendersNothing)
{
    auto track = std::make_shared<MidiTrack>();
    track->setSynth (pianos.piano());
    track->setNotes (makeNoteList ({ { 0.0f, 0.5f, 60 } }), 0.0, 0.0);
    track->setPlayState (MidiTrack::statePlaying);

    juce::AudioBuffer<float> out (2, 1024);
    out.clear();
    track->renderNextBlock (juce::AudioSourceChannelInfo (out), 1.0f, 1.0);
    // Without prepareToPlay, nothing at all is written.
    EXPECT_EQ (out.getMagnitude (0, 1024), 0.0f);
}

TEST_F (MidiTrackRender, NewNotesSilenceTheOldOnesAtOnce)
{
    auto track = pianoTrack (makeNoteList ({ { 0.0f, 2.0f, 60 } }));
    // Renders 0.1 s of the 2 s note, so the synth is still sounding when the list is swapped.
    render (*track, 4800);

    // The new list's only note starts at 1.0 s, and the seek to 0.1 s is where the render stopped.
    track->setNotes (makeNoteList ({ { 1.0f, 2.0f, 62 } }), 0.0, 0.1);
    const auto after = render (*track, 4800);
    // The next 0.1 s must be exact silence: the old note is neither left ringing nor given a
    // release tail.
    EXPECT_EQ (after.getMagnitude (0, 4800), 0.0f);
}
} // namespace miditracktest
