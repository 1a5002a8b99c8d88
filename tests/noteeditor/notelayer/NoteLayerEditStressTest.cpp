#include "noteeditor/notelayer/NoteLayerRandomEdits.h"
#include "support/PlaybackFixtures.h"
#include "support/StressLoop.h"

using namespace noteeditortest;

namespace
{
struct NoteLayerEditStressTest : public NoteLayerEditFixture
{
};
} // namespace

// The user edits notes with the mouse, keys, operations, undo and redo while the audio
// thread plays the very same list; the sanitizer watches every access.
TEST_F (NoteLayerEditStressTest, EditsWhileThePlayerPlaysTheList)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    showNotes ({ { 0.5f, 1.5f, 60 }, { 1.0f, 1.2f, 64 }, { 1.0f, 3.0f, 48 }, { 2.0f, 2.5f, 60 },
                 { 4.0f, 6.0f, 72 }, { 5.0f, 5.1f, 21 }, { 7.0f, 8.0f, 108 } });
    songModel.setSnapGrid ("1/16", 0.25, false);

    testplayback::PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player (&pianos.factory);
    player.prepareToPlay (blockSize, rate);
    testplayback::addPianoTrack (player, pianos, "Piano|region1", layer->getNoteList());

    // Loops over the edited notes.
    testplayback::PlayerAudioThread audio (player, blockSize, [&player] (int block)
    {
        if (block % 1500 == 1499)
            testplayback::jumpTo (player, 0.0);
    });

    std::mt19937 random (11);
    const auto started = juce::Time::getMillisecondCounter();
    const auto elapsed = [started] { return juce::Time::getMillisecondCounter() - started; };
    support::StressLoop loop;
    int edits = 0;

    // Two seconds, and on a loaded machine on until both threads have done enough.
    while (loop.goesOn (elapsed() >= 2000, edits > 100 && audio.getRenderedBlocks() > 10))
    {
        applyRandomEdit (*this, random);
        ++edits;

        if (edits % 50 == 0)
            player.releaseAndReserve();
    }

    audio.stop();
    player.clear();
    expectConsistent();

    EXPECT_GT (audio.getRenderedBlocks(), 10);
    EXPECT_GT (edits, 100);
    EXPECT_TRUE (loop.endedSoonAfterItsMinimum());
}
