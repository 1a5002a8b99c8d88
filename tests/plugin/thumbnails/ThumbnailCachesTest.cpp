/*
 * Tests the two thumbnail caches: ClipThumbnailCache, keyed by a file's path, and WaveformCache,
 * keyed by an ARA audio source. The tests check that asking twice for a key returns the same
 * thumbnail, that each request must be matched by a removal before the thumbnail goes, that a WAV
 * whose frames are too large leaves an empty thumbnail and logs an error, and that a source the
 * host destroys takes its thumbnail with it. Thumbnails fill in while the message loop is pumped,
 * so the tests pump it until they are fully loaded.
 */
#include "plugin/thumbnails/ClipThumbnailCache.h"
#include "plugin/thumbnails/WaveformCache.h"

#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/analysis/ChunkFiles.h"
#include "support/TestAudio.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gtest/gtest.h>

namespace
{
// Holds one format manager with the basic formats registered, so each cache made from it can open
// WAV files.
class ThumbnailCachesTest : public ::testing::Test
{
protected:
    ThumbnailCachesTest() { formatManager.registerBasicFormats(); }

    juce::AudioFormatManager formatManager;
};

TEST_F (ThumbnailCachesTest, AClipsThumbnailIsMadeOnceReadFromItsFileAndDestroyedWithItsLastUser)
{
    const juce::TemporaryFile wav (".wav");
    {
        // The writer is destroyed at the end of this block, which finishes the one-second, mono,
        // 16-bit file before the cache reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (wav.getFile()), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = testsupport::waveformAudio (1, 44100);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    ClipThumbnailCache cache (formatManager);
    const auto path = wav.getFile().getFullPathName();

    // Before the first request the path has no thumbnail.
    EXPECT_EQ (cache.findThumbnail (path), nullptr);
    auto& thumbnail = cache.getOrCreateThumbnail (path);
    EXPECT_EQ (&cache.getOrCreateThumbnail (path), &thumbnail);
    EXPECT_EQ (cache.findThumbnail (path), &thumbnail);

    // Once loaded, 44100 frames at 44100 Hz give the 1.0-second length.
    ASSERT_TRUE (support::pumpMessagesUntil ([&thumbnail] { return thumbnail.isFullyLoaded(); }));
    EXPECT_NEAR (thumbnail.getTotalLength(), 1.0, 1.0e-6);
    EXPECT_GT (thumbnail.getApproximatePeak(), 0.4f);

    // Asked for twice: the first user's going leaves it to the second.
    cache.removeThumbnail (path);
    EXPECT_EQ (cache.findThumbnail (path), &thumbnail);
    cache.removeThumbnail (path);
    EXPECT_EQ (cache.findThumbnail (path), nullptr);
    EXPECT_EQ (cache.getNumThumbnails(), 0);

    // A removal beyond the requests is tolerated: the next request makes a new thumbnail.
    cache.removeThumbnail (path);
    EXPECT_NE (&cache.getOrCreateThumbnail (path), nullptr) << "a path let go too often is made afresh";
    cache.removeThumbnail (path);
    EXPECT_EQ (cache.getNumThumbnails(), 0) << "and goes with its one user";
}

TEST_F (ThumbnailCachesTest, AClipFileWithFramesTooLargeToReadIsDrawnAsNoWaveformWithOneLogLine)
{
    struct Case
    {
        juce::MemoryBlock format;
        int bytesPerFrame;
        const char* problem;
    };

    // Frames larger than the framework's WAV reader takes in a step, which the thumbnail
    // thread would read without end: as the fmt chunk gives them, and as the reader makes
    // them up from the byte rate over 64 bits a sample (5,761 bytes, which it calls 8-bit).
    const Case cases[] = {
        { chunkfiles::wavFormat (1441, 8000, 32), 1441 * 4, "1441 channels of 32-bit audio; at most 1440 channels of 32-bit audio can be read" },
        { chunkfiles::wavFormatWithByteRate (1, 5760, 8000, 5761 * 8000, 65), 5761, "65-bit samples cannot be read (8, 16, 24 and 32-bit can)" },
    };

    // Case one: 1441 channels of 4 bytes make 5764-byte frames. Case two: a byte rate of 5761 ×
    // 8000 at 8000 Hz makes 5761-byte frames.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.problem);
        const juce::TemporaryFile wav (".wav");
        // The data chunk holds three silent frames of the case's size.
        const auto bytes = chunkfiles::form ("RIFF", "WAVE", { { "fmt ", c.format }, { "data", chunkfiles::silence (3, c.bytesPerFrame) } });
        ASSERT_TRUE (wav.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        const auto path = wav.getFile().getFullPathName();
        const testsupport::LogCapture log;

        ClipThumbnailCache cache (formatManager);
        auto& thumbnail = cache.getOrCreateThumbnail (path);
        cache.reloadThumbnail (path);

        EXPECT_EQ (thumbnail.getTotalLength(), 0.0);
        // The message names the file's full path and the case's problem.
        EXPECT_EQ (log.linesStartingWith ("ERROR Waveform not drawn: cannot read the captured file " + path + ": " + c.problem).size(), 2);
        cache.removeThumbnail (path);
    }
}

TEST_F (ThumbnailCachesTest, ASourcesThumbnailGoesWhenTheHostDestroysTheSource)
{
    // Both sources hold 4800 frames at 48000 Hz, which is 0.1 second; only the kept one can give
    // up its samples.
    const auto entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    auto* kept = host.addAudioSource (testsupport::waveformAudio (2, 4800), 48000.0);
    auto* destroyed = host.addAudioSource (testsupport::waveformAudio (2, 4800), 48000.0);
    host.enableSamplesAccess (kept, true);

    {
        WaveformCache cache (formatManager);
        auto& thumbnail = cache.getOrCreateThumbnail (kept);
        EXPECT_EQ (&cache.getOrCreateThumbnail (kept), &thumbnail);
        cache.getOrCreateThumbnail (destroyed);
        ASSERT_EQ (cache.getNumThumbnails(), 2);

        // Removing the source drops its thumbnail at once, while the other stays.
        host.removeAudioSource (destroyed);
        EXPECT_EQ (cache.findThumbnail (destroyed), nullptr);
        EXPECT_EQ (cache.getNumThumbnails(), 1);

        ASSERT_TRUE (support::pumpMessagesUntil ([&thumbnail] { return thumbnail.isFullyLoaded(); }));
        EXPECT_NEAR (thumbnail.getTotalLength(), 0.1, 1.0e-6);
    }

    // The cache left the source's listeners when it went: the host may still use it.
    host.removeAudioSource (kept);
}
} // namespace
