#include "support/StressLoop.h"
#include "support/plugin/PlayingAraDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testara;

// Host edits on the message thread against the blocks of both renderers on an audio
// thread. A block that starts while an edit is open (the host's begin-editing call has
// returned) finds the processing lock taken and is silent; the others play. The race
// detector sees whether the lock orders the edits' writes against the blocks' reads.
TEST (ProcessingLockStress, BlocksDuringHostEditsAreSilentAndTheOthersPlay)
{
    PlayingAraDocument doc;
    ASSERT_TRUE (doc.bound);
    auto* other = doc.host.addRegionSequence ("Other");
    auto* otherModification = doc.host.addAudioModification (doc.host.addAudioSource (PlayingAraDocument::tone (2.0), PlayingAraDocument::rate));

    // Counted after the host's begin-editing call returned and before its end-editing call:
    // a block that starts with one more begun than ended, and after which none more ended,
    // ran entirely inside that edit.
    std::atomic<int> editsBegun { 0 }, editsEnded { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> blocksInEdits { 0 }, soundingInEdits { 0 }, sounding { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, PlayingAraDocument::blockSize);

        for (juce::int64 position = 0; ! stop; position = (position + block.getNumSamples()) % (juce::int64) (PlayingAraDocument::rate * 4))
        {
            const auto ended = editsEnded.load();
            const auto open = editsBegun.load() != ended;
            block.clear();
            doc.process (block, position, true);
            const auto inEdit = open && editsEnded.load() == ended;
            const auto heard = block.getMagnitude (0, block.getNumSamples()) > 0.0f;

            blocksInEdits += inEdit ? 1 : 0;
            soundingInEdits += inEdit && heard ? 1 : 0;
            sounding += heard ? 1 : 0;
        }
    });

    // On a loaded machine the 150 edits may be over before the audio thread ran a block
    // inside one, or one that sounds, so the edits go on until both were seen.
    support::StressLoop loop;

    for (int i = 0; loop.goesOn (i >= 150, blocksInEdits.load() > 0 && sounding.load() > 0); ++i)
    {
        doc.host.beginEditing();
        ++editsBegun;
        doc.host.updatePlaybackRegion (doc.region, [i] (auto& p)
        {
            p.startInPlaybackTime = 0.25 * (i % 4);
            p.durationInPlaybackTime = 8.0 - 0.5 * (i % 3);
        });
        doc.host.updateRegionSequence (doc.track, [i] (auto& p) { p.color = std::optional<ara::ARAColor> (ara::ARAColor { 0.1f * (float) (i % 10), 0.5f, 0.5f }); });
        auto* added = doc.host.addPlaybackRegion (otherModification, other, 0.1 * i, 1.0);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ++editsEnded;
        doc.host.endEditing();

        doc.host.removePlaybackRegion (added);
        doc.host.enableSamplesAccess (doc.source, i % 5 != 0);
        doc.controller().getKeyboardState().noteOn (1, 60 + i % 12, 0.8f);
        support::pumpMessagesFor (2);
    }

    doc.host.enableSamplesAccess (doc.source, true);
    stop = true;
    audio.join();

    EXPECT_GT (blocksInEdits.load(), 0);
    EXPECT_EQ (soundingInEdits.load(), 0);
    EXPECT_GT (sounding.load(), 0);
    EXPECT_TRUE (loop.endedSoonAfterItsMinimum());
}
