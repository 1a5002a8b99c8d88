/*
 * Drives one ZernoMidiRenderer from two threads to check that rendering stays free of allocations
 * while the model and player change underneath it. A background thread renders blocks in a loop
 * with periodic backward jumps and some blocks without track audio. Meanwhile the test thread
 * applies random edits chosen from ten cases, and every eighth edit calls releaseAndReserve. An
 * AllocationCounter created and stopped on the audio thread records that thread's allocations and
 * frees, and both counts are expected to be zero.
 */
#include "playback/renderers/ZernoMidiRenderer.h"
#include "model/Identifiers.h"
#include "support/AllocationCounter.h"
#include "support/PlaybackFixtures.h"
#include "support/analysis/NoteListFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// The message thread edits notes, replaces, removes and renames active tracks, changes
// the mix and lets go of tracks while the audio thread renders blocks with jumps and
// loops. The audio thread must neither allocate nor free.
TEST (ZernoMidiRendererStressTest, EditsSeeksAndTrackChangesWhileBlocksRun)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("T", "T", 0);
    testplayback::PianoFactory pianos;
    // The predicate returns true only for group "T", the one group added here.
    ZernoMidiRenderer renderer { model, &pianos.factory, [] (const juce::String& g) { return g == "T"; } };
    auto& player = renderer.getPlayer();
    player.prepareToPlay (blockSize, rate);

    // The fixed seed 11 makes the sequence of drawn cases repeat from run to run, though the
    // interleaving with the audio thread still varies.
    std::mt19937 random (11);
    // Returns a value in [0, n), so n must be positive; uniform (60) gives 0 to 59.
    const auto uniform = [&] (int n) { return (int) (random() % (unsigned) n); };
    const juce::StringArray sources { "a", "b", "c", "d" };

    // Builds 60 notes starting every 20 ms, each 0.1 to 0.29 s long with pitches 30 to 89. It
    // stores them as the layer for the source in group "T" and announces a 0 to 100 s region, so
    // calling it again hands an active track a new note list.
    const auto storeLayer = [&] (const juce::String& source)
    {
        auto result = makeResult ({});

        for (int n = 0; n < 60; ++n)
        {
            // Example: n = 3 and uniform (20) = 5 give a start of 0.06 s and an end of 0.06 + 0.1
            // + 0.05 = 0.21 s.
            auto note = testnotes::makeNote (n * 0.02f, n * 0.02f + 0.1f + uniform (20) * 0.01f, 30 + uniform (60));
            note->velocity = 0.6f;
            result->notes->insert (std::move (note));
        }

        model.storeNoteLayer ({ source.toStdString(), "T", 1, 0 }, result);
        model.updateRegion ("T", source, 0.0, 100.0, 0.0, 100.0);
    };

    for (const auto& source : sources)
        storeLayer (source);

    // Group index 0 is "T", since it is the only group added.
    model.setPlayMidi (0, true);

    std::atomic<bool> running { true };
    std::atomic<int> renderedBlocks { 0 };
    // -1 marks counts the audio thread has not yet written; they are read only after join, which
    // orders those writes before the reads.
    int audioAllocations = -1, audioFrees = -1;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        support::AllocationCounter counter;
        double seconds = 0.0;

        // Every fifth block (b % 5 == 0) is rendered with keepAudio false.
        for (int b = 0; running.load(); ++b)
        {
            // Non-zero input on both channels gives the gain and balance stages real samples to
            // work on.
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.1f, blockSize);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), -0.1f, blockSize);
            renderer.renderNextBlock (block, seconds, b % 5 != 0);
            // On every 50th block time jumps back to 0, 0.25 or 0.5 s, chosen by b % 3; for b =
            // 49, 49 % 3 = 1 gives 0.25 s. Otherwise time advances by 256 / 48000 s.
            seconds = b % 50 == 49 ? (b % 3) * 0.25 : seconds + blockSize / rate;
            ++renderedBlocks;
        }

        counter.stop();
        audioAllocations = counter.getAllocations();
        audioFrees = counter.getFrees();
    });

    // Runs until both threads have done enough, however loaded the machine is.
    constexpr int enoughOperations = 400, enoughBlocks = 400;
    const auto started = juce::Time::getMillisecondCounter();
    const auto elapsed = [started] { return juce::Time::getMillisecondCounter() - started; };
    int operations = 0;

    // Hard limit of 60 s; within it the loop goes on until at least 1.5 s have passed and both the
    // edit and block counts reach 400.
    while (elapsed() < 60000
           && (elapsed() < 1500 || operations < enoughOperations || renderedBlocks.load() < enoughBlocks))
    {
        // The drawn source gives a key from "T|a" to "T|d"; its layer may be missing after case 4,
        // so list can be null.
        const auto source = sources[uniform (sources.size())];
        const auto key = "T|" + source;
        const auto layer = model.getLayer (key);
        const auto list = layer != nullptr ? layer->notes : nullptr;

        switch (uniform (10))
        {
            case 0:
                if (list != nullptr)
                    list->insert (testnotes::makeNote (uniform (100) * 0.01f, 1.0f + uniform (100) * 0.01f, 30 + uniform (60)));
                break;
            case 1:
                // Removes a random note, indexing byStart with a value below its size.
                if (list != nullptr && ! list->byStart.empty())
                    list->remove (list->byStart[(size_t) uniform ((int) list->byStart.size())].get());
                break;
            case 2:
                if (list != nullptr && ! list->byStart.empty())
                    list->byStart[0]->storeVelocity (uniform (128) / 127.0f);
                break;
            case 3:
                storeLayer (source); // a new note list for an active track
                break;
            case 4:
                model.removeLayer ("T", source);
                model.updateRegion ("T", source, 0.0, 100.0, 0.0, 100.0);
                break;
            case 5:
            {
                // An active track replaced under its key.
                auto track = std::make_shared<MidiTrack>();
                track->setSynth (pianos.piano());
                // list is null here when the layer was removed, so the replacement track may have
                // no notes.
                track->setNoteList (list, 0.0);
                player.addTrack (key, track);
                player.setTrackActive (key, true);
                break;
            }
            case 6:
                // The new name may equal the old key or another existing key.
                player.renameTrack (key, "T|" + sources[uniform (sources.size())]);
                break;
            case 7:
                model.setMidiVol (0, uniform (100) / 50.0f);
                model.setMidiPan (0, uniform (200) / 100.0f - 1.0f);
                model.setAudioPlayVol (0, uniform (100) / 50.0f);
                model.setAudioPlayPan (0, uniform (200) / 100.0f - 1.0f);
                break;
            case 8:
                player.setTrackActive (key, ! player.isTrackActive (key));
                break;
            default:
                // MIDI stays on in three of four draws, because uniform (4) is 0 for one value in
                // four.
                model.setPlayMidi (0, uniform (4) != 0);
                break;
        }

        // What the player's timer does on the message thread.
        if (++operations % 8 == 0)
            player.releaseAndReserve();

        // Yielding lets the audio thread run between edits.
        std::this_thread::yield();
    }

    // The audio loop ends after its current block; join waits for it before the counts are read.
    running = false;
    audio.join();

    EXPECT_GT (renderedBlocks.load(), 10);
    EXPECT_GT (operations, 100);
    EXPECT_EQ (audioAllocations, 0);
    EXPECT_EQ (audioFrees, 0);
}
} // namespace
