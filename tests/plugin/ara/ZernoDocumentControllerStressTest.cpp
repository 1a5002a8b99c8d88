/*
 * Runs an audio thread that feeds blocks to a bound ARA instance while the message thread edits
 * region starts and track colours, switches sample access and plays keyboard notes. After the
 * analyses cut short are run again, the stressed renderer must hold exactly the current regions'
 * tracks. Its twelve seconds of output must also match, sample for sample within 1e-5, those of a
 * freshly bound renderer. trackKeys reads the MIDI player's track keys, and renderSong renders the
 * song in 256-sample blocks.
 */
#include "playback/renderers/ZernoAraPlaybackRenderer.h"

#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace testara;

namespace
{
// Collects the keys of the tracks the renderer's MIDI player holds, for comparison with the
// regions' group keys.
std::set<juce::String> trackKeys (ZernoAraPlaybackRenderer& renderer)
{
    std::set<juce::String> keys;

    for (const auto& [key, track] : renderer.getMidiRenderer().getPlayer().getTracks())
        keys.insert (key);

    return keys;
}

/** Twelve seconds from the song's start, as the playback renderer alone renders them. */
juce::AudioBuffer<float> renderSong (ZernoAraPlaybackRenderer& renderer)
{
    // 48000 × 12 = 576000 samples, exactly 2250 blocks of 256, so the last block is full.
    juce::AudioBuffer<float> song (2, 48000 * 12);

    for (int start = 0; start < song.getNumSamples(); start += 256)
    {
        // The block points into the song's channels at offset start, so the renderer writes
        // straight into the song.
        juce::AudioBuffer<float> block (song.getArrayOfWritePointers(), 2, start, 256);
        renderer.processBlock (block, juce::AudioProcessor::Realtime::no, playingAt (start));
    }

    return song;
}
} // namespace

TEST (ZernoDocumentControllerStress, HostEditsSampleAccessSwitchesAndPlaybackBlocksAtOnce)
{
    PianoDocument doc (true, true);
    OpenEditor editor (doc.controller());
    // Asking for both tracks' layers starts analyses, which then run during the edits below.
    doc.model().requestMissingNoteLayers ("Piano");
    doc.model().requestMissingNoteLayers ("ClipTwo");
    juce::String track ("Piano");
    const auto group = doc.model().findGroupIndex (track);
    doc.model().setPlayMidi (group, true);

    Instance instance;
    ASSERT_TRUE (doc.host.bind (instance, ara::PlugInInstanceRole::playbackRenderer | ara::PlugInInstanceRole::editorRenderer));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (instance, doc.pianoRegion));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (instance, doc.repeatRegion));
    ASSERT_TRUE (doc.host.addToEditorRenderer (instance, doc.piano));
    doc.host.prepare (instance, 48000.0, 256, 2);
    doc.controller().selectKeyboardRegionSequence ("Piano");

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);

        // The position wraps at twelve seconds, 576000 samples.
        for (juce::int64 position = 0; ! stop; position = (position + 256) % (48000 * 12))
        {
            // A real host's audio thread, which does not wait for the host's edits.
            instance.processBlockForARA (block, juce::AudioProcessor::Realtime::yes, playingAt (position));
            ++blocks;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        doc.host.updatePlaybackRegion (doc.pianoRegion, [i] (auto& p) { p.startInPlaybackTime = 0.25 * (i % 4); });
        doc.host.updateRegionSequence (doc.clipTrack, [i] (auto& p) { p.color = std::optional<ara::ARAColor> (ara::ARAColor { 0.1f * (float) (i % 10), 0.5f, 0.5f }); });
        // Every third round switches the clip source and the others the piano source, with odd
        // rounds on and even off. For example, i = 0 turns the clip source off, i = 1 turns the
        // piano on, i = 2 turns the piano off and i = 3 turns the clip on.
        doc.host.enableSamplesAccess (i % 3 == 0 ? doc.clipSource : doc.pianoSource, i % 2 == 1);
        doc.controller().getKeyboardState().noteOn (1, 60 + i % 12, 0.8f);
        doc.host.notifyModelUpdates();
        support::pumpMessagesFor (5);
        doc.controller().getKeyboardState().noteOff (1, 60 + i % 12, 0.0f);
    }

    // Both sources get access back so the analyses asked for below can read them.
    doc.host.enableSamplesAccess (doc.pianoSource, true);
    doc.host.enableSamplesAccess (doc.clipSource, true);
    // Gives the audio thread time to run blocks after the last edit. The result is not checked,
    // since only blocks > 0 is expected.
    support::pumpMessagesUntil ([&] { return blocks > 200; }, 10000);
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);

    // Analyses cut short by the access switches are asked for again, as the editor does.
    doc.model().requestMissingNoteLayers ("Piano");
    doc.model().requestMissingNoteLayers ("ClipTwo");
    ASSERT_TRUE (doc.analyseAll());

    // After all that, the renderer plays what the document holds now, exactly as one that
    // never saw the edits: its regions where they are, with their notes.
    auto& stressed = *instance.getPlaybackRenderer<ZernoAraPlaybackRenderer>();
    const auto& controller = doc.controller();
    EXPECT_EQ (trackKeys (stressed), (std::set<juce::String> { controller.getRegionGroupKey (doc.pianoRegion),
                                                               controller.getRegionGroupKey (doc.repeatRegion) }));
    doc.host.release (instance);
    // Prepared again in the same way as the fresh instance below, so both renderers start
    // rendering from the same state.
    doc.host.prepare (instance, 48000.0, 256, 2, true);

    Instance fresh;
    ASSERT_TRUE (doc.host.bind (fresh, ara::PlugInInstanceRole::playbackRenderer));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (fresh, doc.pianoRegion));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (fresh, doc.repeatRegion));
    doc.host.prepare (fresh, 48000.0, 256, 2, true);

    const auto played = renderSong (stressed);
    const auto expected = renderSong (*fresh.getPlaybackRenderer<ZernoAraPlaybackRenderer>());
    // Guards against both renders being silent, which would make the sample comparison pass
    // trivially.
    ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < played.getNumSamples(); ++i)
            ASSERT_NEAR (played.getSample (channel, i), expected.getSample (channel, i), 1.0e-5f) << "channel " << channel << " at " << i;

    doc.host.release (fresh);
    doc.host.release (instance);
}
