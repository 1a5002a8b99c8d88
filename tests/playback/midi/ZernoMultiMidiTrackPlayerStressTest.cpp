/*
 * Runs random edits of notes, lists, gain and pan, activation and extra tracks on the test thread,
 * while a separate audio thread renders the player block by block and jumps the position every 40
 * blocks. Sound is not compared here. The test checks that both sides keep running side by side,
 * that enough blocks render and that the loop stops soon after its minimum.
 */
#include "playback/midi/ZernoMultiMidiTrackPlayer.h"
#include "support/PlaybackFixtures.h"
#include "support/StressLoop.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
using namespace testplayback;

// The message thread edits notes, hands over lists, mixes, adds, removes and
// (de)activates tracks while the audio thread renders blocks and re-seeks on jumps.
TEST (ZernoMultiMidiTrackPlayerStressTest, EditsAgainstRendering)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player (&pianos.factory);
    player.prepareToPlay (blockSize, rate);

    std::vector<std::shared_ptr<NoteEventList>> lists;

    for (int t = 0; t < 4; ++t)
    {
        lists.push_back (makeNoteList ({}));

        for (int n = 0; n < 40; ++n)
            lists.back()->insert (makeEvent ({ n * 0.02f, n * 0.02f + 0.05f, 40 + (n * 7 + t) % 48 }));

        addPianoTrack (player, pianos, "G|" + juce::String (t), lists.back());
    }

    PlayerAudioThread audio (player, blockSize, [&player] (int block)
    {
        // Every 40th block jumps to 0, 0.1 or 0.2 s, chosen by block % 3.
        if (block % 40 == 39)
            jumpTo (player, (block % 3) * 0.1);
    });

    // A fixed seed makes the sequence of edits repeat between runs, though the timing between the
    // threads does not.
    std::mt19937 random (7);
    // Returns a value from 0 to n − 1, taken from the generator by modulo.
    const auto uniform = [&] (int n) { return (int) (random() % (unsigned) n); };
    const auto started = juce::Time::getMillisecondCounter();
    const auto elapsed = [started] { return juce::Time::getMillisecondCounter() - started; };
    int extraTracks = 0;
    support::StressLoop loop;

    // A second and a half, and on a loaded machine on until the audio thread has rendered enough.
    while (loop.goesOn (elapsed() >= 1500, audio.getRenderedBlocks() > 10))
    {
        auto& list = *lists[(size_t) uniform (4)];
        const auto key = "G|" + juce::String (uniform (4));

        switch (uniform (8))
        {
            case 0:
                list.insert (makeEvent ({ uniform (100) * 0.01f, 1.0f + uniform (100) * 0.01f, 30 + uniform (60) }));
                break;
            case 1:
                if (! list.byStart.empty())
                    list.remove (list.byStart[(size_t) uniform ((int) list.byStart.size())].get());
                break;
            case 2:
                if (! list.byStart.empty())
                    list.byStart[0]->storeVelocity (uniform (128) / 127.0f);
                break;
            case 3:
                if (auto track = player.getTrack (key))
                    track->setNotes (lists[(size_t) uniform (4)], uniform (10) * 0.01, player.position.load() / rate);
                break;
            case 4:
                if (auto track = player.getTrack (key))
                {
                    track->setPan (uniform (200) / 100.0f - 1.0f);
                    // Pan ranges from −1 to 0.99 and gain from 0 to 1.98.
                    track->gain = uniform (100) / 50.0f;
                }
                break;
            case 5:
                player.setTrackActive (key, ! player.isTrackActive (key));
                break;
            case 6:
            {
                // Only the three keys X|0 to X|2 cycle. Each add first removes its key, so the
                // player sees both a removal and an add.
                const auto extra = "X|" + juce::String (extraTracks++ % 3);
                player.removeTrack (extra);
                addPianoTrack (player, pianos, extra, lists[(size_t) uniform (4)]);
                break;
            }
            default:
                // Case 7 removes every X| track at once.
                player.removeGroupTracks ("X");
                break;
        }

        std::this_thread::yield();
    }

    // Rendering stops before clear, so the player is cleared with no block running.
    audio.stop();
    player.clear();

    EXPECT_GT (audio.getRenderedBlocks(), 10);
    EXPECT_TRUE (loop.endedSoonAfterItsMinimum());
}
} // namespace
