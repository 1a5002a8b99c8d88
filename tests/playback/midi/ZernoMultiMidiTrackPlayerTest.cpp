/*
 * Checks the multi-track player's bookkeeping and mixed output. Tracks added by key start inactive
 * and take the player's rate and block size, and keys group by the part before the first "|".
 * Replacing, renaming over or removing a key takes the old track off the active list. The position
 * advances every block, even when the player is unprepared or its active list is busy. The render
 * tests compare mixes, loops and jumps by exact silence and pitch, and the real-time fixture
 * checks catching up after a missed block, deferred freeing through releaseAndReserve, and MIDI
 * buffers that never allocate.
 */
#include "playback/midi/ZernoMultiMidiTrackPlayer.h"
#include "support/AllocationCounter.h"
#include "support/AudioProbe.h"
#include "support/PlaybackFixtures.h"

#include <gtest/gtest.h>

namespace multitrackplayertest
{
using namespace testplayback;
using testplayback::makeNoteList; // not the analysis fixtures' global one

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class PlayerTest : public ::testing::Test
{
protected:
    // Prepared in the constructor, so every track added later is prepared with these values.
    PlayerTest() { player.prepareToPlay (blockSize, rate); }

    std::shared_ptr<MidiTrack> addTrack (const juce::String& key, std::shared_ptr<NoteEventList> list)
    {
        return addPianoTrack (player, pianos, key, std::move (list));
    }

    // The track has no synth; it serves tests of keys and active state, not of sound.
    std::shared_ptr<MidiTrack> addSilentTrack (const juce::String& key)
    {
        auto track = std::make_shared<MidiTrack>();
        player.addTrack (key, track);
        player.setTrackActive (key, true);
        return track;
    }

    PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player { &pianos.factory };
};

TEST_F (PlayerTest, AddedTracksStartInactiveAndPreparedLikeThePlayer)
{
    auto track = std::make_shared<MidiTrack>();
    player.addTrack ("Piano|a", track);

    // A newly added track stays inactive until setTrackActive is called.
    EXPECT_FALSE (player.isTrackActive ("Piano|a"));
    EXPECT_EQ (player.getTrack ("Piano|a"), track);
    EXPECT_EQ (track->getSampleRate(), rate);
    EXPECT_EQ (track->getBlockSize(), blockSize);
    EXPECT_EQ (player.getTrack ("Piano|b"), nullptr);

    player.setTrackActive ("Piano|a", true);
    EXPECT_TRUE (player.isTrackActive ("Piano|a"));
    // Activation sets the track playing, and deactivation sets it stopped.
    EXPECT_EQ (track->getPlayState(), MidiTrack::statePlaying);

    player.setTrackActive ("Piano|a", false);
    EXPECT_FALSE (player.isTrackActive ("Piano|a"));
    EXPECT_EQ (track->getPlayState(), MidiTrack::stateStopped);

    player.removeTrack ("Piano|a");
    EXPECT_EQ (player.getTrack ("Piano|a"), nullptr);
}

TEST_F (PlayerTest, RemovingAGroupTakesOnlyItsOwnTracks)
{
    // Only keys whose group part, before the first "|", is exactly "Bass" are removed. A different
    // case, a longer name, or "Bass" later in the key all keep the track.
    for (const auto* key : { "Bass|x", "Bass|y", "Bass 2|x", "Bassline|x", "bass|x", "Piano|Bass|x" })
        addSilentTrack (key);

    player.removeGroupTracks ("Bass");

    std::vector<juce::String> left;
    for (const auto& [key, track] : player.getTracks())
        left.push_back (key);

    // getTracks lists tracks in key order, uppercase before lowercase. The removed tracks also
    // left the active list, which leaves four.
    EXPECT_EQ (left, (std::vector<juce::String> { "Bass 2|x", "Bassline|x", "Piano|Bass|x", "bass|x" }));
    EXPECT_EQ (player.getActiveTracks().size(), 4u);
}

TEST_F (PlayerTest, ReplacedTracksLeaveTheActiveList)
{
    auto first = addSilentTrack ("G|a");
    auto second = std::make_shared<MidiTrack>();
    player.addTrack ("G|a", second);

    // The new track under the same key is inactive too, and the old one has been stopped.
    EXPECT_EQ (player.getActiveTracks().size(), 0u) << "the replaced track must not play on, unreachable";
    EXPECT_EQ (first->getPlayState(), MidiTrack::stateStopped);

    player.setTrackActive ("G|a", true);
    auto other = addSilentTrack ("G|b");
    // Renaming onto a taken key drops the track that held it, here second, which was active.
    player.renameTrack ("G|b", "G|a");

    EXPECT_EQ (player.getTrack ("G|a"), other);
    EXPECT_EQ (player.getTrack ("G|b"), nullptr);
    EXPECT_EQ (player.getActiveTracks(), (std::vector<std::shared_ptr<MidiTrack>> { other }));
}

TEST_F (PlayerTest, RenamedTrackKeepsPlaying)
{
    auto a = addSilentTrack ("G|a");
    auto b = addSilentTrack ("G|b");
    player.renameTrack ("G|a", "H|a");
    // Renaming a missing key, or renaming a key to itself, changes nothing.
    player.renameTrack ("G|missing", "H|z");
    player.renameTrack ("G|b", "G|b");

    EXPECT_TRUE (player.isTrackActive ("H|a"));
    // Renaming keeps the active list's order.
    EXPECT_EQ (player.getActiveTracks(), (std::vector<std::shared_ptr<MidiTrack>> { a, b }));
    EXPECT_EQ (player.getTracks().size(), 2u);

    player.clear();
    EXPECT_TRUE (player.getTracks().empty());
    EXPECT_TRUE (player.getActiveTracks().empty());
}

TEST_F (PlayerTest, TracksAddIntoTheOutput)
{
    const auto noteA = [] { return makeNoteList ({ { 0.0f, 0.1f, 60 } }); };
    const auto noteB = [] { return makeNoteList ({ { 0.02f, 0.1f, 67 } }); };
    const auto renderWith = [this] (std::vector<std::shared_ptr<NoteEventList>> lists)
    {
        // Each render uses a fresh player, so each starts at position 0 with only its own tracks.
        ZernoMultiMidiTrackPlayer own (&pianos.factory);
        own.prepareToPlay (blockSize, rate);

        for (size_t i = 0; i < lists.size(); ++i)
            addPianoTrack (own, pianos, "G|" + juce::String ((int) i), lists[i]);

        return renderPlayer (own, 8192, blockSize);
    };

    const auto a = renderWith ({ noteA() });
    const auto b = renderWith ({ noteB() });
    const auto both = renderWith ({ noteA(), noteB() });

    ASSERT_GT (AudioProbe::rms (a, 0, 0, 8192), 1.0e-3);
    ASSERT_GT (AudioProbe::rms (b, 0, 0, 8192), 1.0e-3);

    // Mixing is a plain sum: the two-track render equals the two solo renders added together.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (both.getSample (channel, i), a.getSample (channel, i) + b.getSample (channel, i), 1.0e-6f);
}

TEST_F (PlayerTest, DeactivatedTrackFallsSilentAtOnce)
{
    addTrack ("G|a", makeNoteList ({ { 0.0f, 3.0f, 60 } }));
    // Renders four blocks; the last one is checked so the note is known to sound before
    // deactivation.
    const auto playing = renderPlayer (player, 4 * blockSize, blockSize);
    ASSERT_GT (AudioProbe::rms (playing, 0, 3 * blockSize, blockSize), 1.0e-3);

    player.setTrackActive ("G|a", false);
    const auto after = renderPlayer (player, blockSize, blockSize);
    // Exactly zero: no release tail remains after deactivation.
    EXPECT_EQ (after.getMagnitude (0, blockSize), 0.0f);
    // Four blocks and then one more have been rendered.
    EXPECT_EQ (player.position.load(), 5 * blockSize);
}

TEST_F (PlayerTest, PositionAdvancesEvenWhenTheActiveListIsBusy)
{
    addTrack ("G|a", makeNoteList ({ { 0.0f, 1.0f, 60 } }));
    // With the tracks lock held, the block renders no track but still counts its samples.
    player.getTracksLock().enter();
    const auto out = renderPlayer (player, blockSize, blockSize);
    player.getTracksLock().exit();

    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (player.position.load(), blockSize);
}

TEST (PlayerUnprepared, RendersNothingThenPlaysFromThePlayerPosition)
{
    PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player (&pianos.factory);
    addPianoTrack (player, pianos, "G|a", makeNoteList ({ { 0.05f, 0.2f, 60 } }));

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    // Before prepareToPlay the block stays silent, yet the position moves by its 512 samples.
    player.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (player.position.load(), blockSize);

    player.prepareToPlay (blockSize, rate);
    // Jumps back to 0, because the position moved on while the player was unprepared.
    jumpTo (player, 0.0);
    const auto out = renderPlayer (player, (int) (0.1 * rate), blockSize);

    // 0.05 s is sample 2400: there must be silence before it and sound after it.
    const auto onset = (int) (0.05 * rate);
    EXPECT_EQ (out.getMagnitude (0, onset), 0.0f);
    EXPECT_GT (AudioProbe::rms (out, 0, onset, 1000), 1.0e-3);
}

TEST_F (PlayerTest, LoopingReplaysTheSameNotesEachPass)
{
    // The host loops 0 … 0.5 s; a note from 0.2 s to 0.3 s sounds once in every pass.
    addTrack ("G|a", makeNoteList ({ { 0.2f, 0.3f, 60 } }));
    constexpr int loopBlocks = 47; // 24,064 samples, just past 0.5 s
    // Each pass is 24064 samples long.
    constexpr int loopLength = loopBlocks * blockSize;
    int blocks = 0;

    // The callback counts blocks and jumps back to 0 every 47th block, which ends a pass.
    const auto out = renderPlayer (player, 3 * loopLength, blockSize, [&]
    {
        if (++blocks % loopBlocks == 0)
            jumpTo (player, 0.0);
    });

    const auto onset = (int) (0.2 * rate);

    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE (pass);
        const auto start = pass * loopLength;
        EXPECT_EQ (out.getMagnitude (0, start, onset), 0.0f);
        EXPECT_GT (AudioProbe::rms (out, 0, start + onset, 2400), 1.0e-3);

        // Every later pass must repeat the first one sample for sample, checking every third
        // sample, so nothing from the previous pass carries over.
        for (int i = 0; i < loopLength; i += 3)
            ASSERT_NEAR (out.getSample (0, start + i), out.getSample (0, i), 1.0e-6f) << i;
    }
}

TEST_F (PlayerTest, JumpAheadSkipsNotesBehindTheNewPosition)
{
    addTrack ("G|a", makeNoteList ({ { 0.1f, 0.2f, 60 }, { 1.05f, 1.2f, 72 } }));
    // From 1.0 s, the note at 0.1 s is far behind. Only the note at 1.05 s should sound, 2400
    // samples into the output.
    jumpTo (player, 1.0);
    const auto out = renderPlayer (player, (int) (0.1 * rate), blockSize);
    const auto onset = (int) (0.05 * rate);

    EXPECT_EQ (out.getMagnitude (0, 0, onset), 0.0f);
    const auto* left = out.getReadPointer (0, onset);
    // The pitch of the note at 1.05 s must be more than four times as strong as the pitch of the
    // skipped note.
    EXPECT_GT (AudioProbe::toneMagnitude (left, 2400, AudioProbe::noteFrequency (72), rate),
               4.0 * AudioProbe::toneMagnitude (left, 2400, AudioProbe::noteFrequency (60), rate));
}
} // namespace multitrackplayertest

namespace multitrackplayertest
{
using namespace testplayback;
using testplayback::makeNoteList; // not the analysis fixtures' global one

class PlayerRealTimeTest : public ::testing::Test
{
protected:
    PlayerRealTimeTest() { player.prepareToPlay (blockSize, rate); }

    // The same values as the namespace constants, kept inside this fixture.
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player { &pianos.factory };
};

TEST_F (PlayerRealTimeTest, TracksKeepInStepWithThePlayerAfterABusyBlock)
{
    // One note inside the busy block, one well after it.
    const auto track = addPianoTrack (player, pianos, "G|a", makeNoteList ({ { 0.005f, 0.01f, 60 }, { 0.15f, 0.2f, 72 } }));
    // G|b carries only the later note and stays off for now. Later it renders the reference for a
    // track that never missed a block.
    addPianoTrack (player, pianos, "G|b", makeNoteList ({ { 0.15f, 0.2f, 72 } }));
    player.setTrackActive ("G|b", false);

    // The first block runs with the list busy, so the note at 0.005 s (sample 240) is missed.
    player.getTracksLock().enter();
    const auto busy = renderPlayer (player, blockSize, blockSize);
    player.getTracksLock().exit();
    EXPECT_EQ (busy.getMagnitude (0, blockSize), 0.0f);

    const auto after = renderPlayer (player, 24 * blockSize, blockSize);
    EXPECT_EQ (track->getPosition(), player.position.load()) << "the track lagged by the busy block";
    // The missed note must sound within the first 240 samples of the next render.
    EXPECT_GT (after.getMagnitude (0, 0, 240), 1.0e-3f) << "the missed note starts at the next block";

    // The later note starts exactly at its time: the same as a track that never missed a block.
    player.setTrackActive ("G|a", false);
    player.setTrackActive ("G|b", true);
    jumpTo (player, 0.0);
    const auto expected = renderPlayer (player, 25 * blockSize, blockSize);
    // The note is at player sample 7200. In after, which begins at player sample 512, it falls at
    // 6688.
    const auto noteAt = (int) (0.15 * rate);
    const auto pitchLevel = [] (const juce::AudioBuffer<float>& b, int at)
    { return AudioProbe::toneMagnitude (b.getReadPointer (0, at), 1024, AudioProbe::noteFrequency (72), rate); };

    // Samples 5654 to 6677 must be silent, right up to just before the later note.
    EXPECT_EQ (after.getMagnitude (0, noteAt - blockSize - 1034, 1024), 0.0f);
    // Both levels are measured 100 samples after the note's own sample, over 1024 samples, and
    // must agree within 0.1%.
    const auto heard = pitchLevel (after, noteAt - blockSize + 100);
    const auto due = pitchLevel (expected, noteAt + 100);
    ASSERT_GT (due, 1.0e-3);
    EXPECT_NEAR (heard, due, due * 1.0e-3);
}

TEST_F (PlayerRealTimeTest, ALetGoTrackIsFreedOnTheMessageThreadOnceNoBlockCanRenderIt)
{
    std::weak_ptr<MidiTrack> removed, replaced, renamedOver;
    // The three weak pointers follow the tracks let go by removal, replacement and renaming over.
    // G|d survives under the key G|c.
    removed = addPianoTrack (player, pianos, "G|a", makeNoteList ({ { 0.0f, 1.0f, 60 } }));
    replaced = addPianoTrack (player, pianos, "G|b", makeNoteList ({ { 0.0f, 1.0f, 64 } }));
    renamedOver = addPianoTrack (player, pianos, "G|c", makeNoteList ({ { 0.0f, 1.0f, 67 } }));
    addPianoTrack (player, pianos, "G|d", makeNoteList ({ { 0.0f, 1.0f, 71 } }));
    renderPlayer (player, 4 * blockSize, blockSize);
    player.releaseAndReserve();

    player.removeTrack ("G|a");
    player.addTrack ("G|b", std::make_shared<MidiTrack>());
    player.renameTrack ("G|d", "G|c");

    EXPECT_FALSE (removed.expired() || replaced.expired() || renamedOver.expired()) << "held until released";
    EXPECT_GT (player.getNumWaitingForRelease(), 0u);

    // After one rendered block, releaseAndReserve frees all three tracks and leaves nothing
    // waiting.
    renderPlayer (player, blockSize, blockSize);
    player.releaseAndReserve();
    EXPECT_TRUE (removed.expired() && replaced.expired() && renamedOver.expired());
    EXPECT_EQ (player.getNumWaitingForRelease(), 0u);
    EXPECT_TRUE (player.isTrackActive ("G|c"));
}

TEST_F (PlayerRealTimeTest, MidiBuffersHoldEveryNoteOfTheListAndAFullBlockSendsTheRestNext)
{
    // 600 notes inside the first block.
    auto list = makeNoteList ({});

    // Note starts are 10 µs apart from 0.001 s and each note is 1 ms long, so all 600 ons and offs
    // fall before sample 384 of the first block.
    for (int n = 0; n < 600; ++n)
        list->insert (makeEvent ({ 0.001f + n * 1.0e-5f, 0.002f + n * 1.0e-5f, 21 + n % 88 }));

    const auto track = addPianoTrack (player, pianos, "G|a", list);
    // The capacity covers one note-on and one note-off per note, plus one: 1201 for 600 notes.
    EXPECT_GE (track->getMidiEventCapacity(), 2u * 600u + 1u);

    // Grown by edits in place: the block sends what fits, allocating nothing, and the next block the rest.
    for (int n = 0; n < 3000; ++n)
        list->insert (makeEvent ({ 0.003f + n * 1.0e-6f, 0.5f, 21 + n % 88 }));

    // The 3000 added notes all start before sample 288 and end at 0.5 s. The first block therefore
    // has 3600 note-ons and 600 note-offs due, more than the buffer was sized for.
    juce::AudioBuffer<float> block (2, blockSize);
    std::pair<int, int> afterFirst, afterThird;

    {
        // Counts allocations and frees on this thread across three blocks.
        support::AllocationCounter counter;
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
        // first counts the note-ons sent and second the note-offs sent, as the checks below read
        // them.
        afterFirst = track->getPlayIndexes();
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
        afterThird = track->getPlayIndexes();
        counter.stop();
        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_EQ (counter.getFrees(), 0);
    }

    // The first block could not send every note-on, so the rest went out in the next blocks.
    EXPECT_LT (afterFirst.first, 3600);
    EXPECT_EQ (afterThird.first, 3600) << "every note-on went out";
    EXPECT_EQ (afterThird.second, 600) << "every note-off due went out";

    // releaseAndReserve grows the capacity to fit the edited list, at least 2 · 3600 + 1.
    player.releaseAndReserve();
    EXPECT_GE (track->getMidiEventCapacity(), 2u * 3600u + 1u);
}
} // namespace multitrackplayertest
