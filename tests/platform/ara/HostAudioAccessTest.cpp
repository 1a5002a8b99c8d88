/*
 * Tests reading an audio source's samples through the simulated host. HostAudioReader holds one
 * host reader for a source and reads into caller-supplied channel buffers. ARAAudioSourceReader
 * presents a source as a juce::AudioFormatReader: it pads with silence outside the source, follows
 * sample-access switching, and stops working for good once the audio itself changes. The fixture
 * fills the source with a ramp, so every expected sample follows from its channel and position.
 * The host records readers created and destroyed, and can be set to fail reader creation or reads,
 * or to run a callback in the middle of a read.
 */
#include "platform/ara/ARAAudioSourceReader.h"
#include "platform/ara/HostAudioReader.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gtest/gtest.h>

#include <future>

using namespace ara;

namespace
{
/** Two channels: channel c at sample i holds c * 1000 + i. */
juce::AudioBuffer<float> ramp (int samples)
{
    // Example: in ramp(100), channel 1 at sample 14 holds 1014.0.
    juce::AudioBuffer<float> audio (2, samples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (float) (c * 1000 + i));

    return audio;
}

struct AudioSourceFixture
{
    // Sample access is switched on at once because readers need it. Tests that need it off switch
    // it off themselves.
    AudioSourceFixture()
    {
        source = host.addAudioSource (ramp (100), 44100.0);
        host.enableSamplesAccess (source, true);
    }

    /** Reads count samples of both channels from position; nothing when the read fails. */
    static std::optional<juce::AudioBuffer<float>> read (const HostAudioReader& reader, juce::int64 position, int count)
    {
        juce::AudioBuffer<float> out (2, count);
        // Channel pointers are passed untyped, so the same call serves float and double buffers;
        // this helper uses float.
        void* buffers[] = { out.getWritePointer (0), out.getWritePointer (1) };
        // A failed read discards the buffer and gives nullopt.
        return reader.readAudioSamples (position, count, buffers) ? std::optional (out) : std::nullopt;
    }

    PlugInEntry entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ARAAudioSource* source {};
};

struct HostAudioAccess : public ::testing::Test, public AudioSourceFixture {};
} // namespace

// Reading 5 samples from position 10 gives 10.0 first on channel 0 and 1014.0 last on channel 1.
// The second reader is built with true and fills double arrays: samples 97 to 99 are the last
// three, so right[2] is 1099. Both readers end with the inner block, and the host counts two
// created and two destroyed.
TEST_F (HostAudioAccess, AReaderReadsTheHostsSamplesAndIsReleasedWithIt)
{
    {
        const HostAudioReader reader (source);
        ASSERT_TRUE (reader.isValid());
        const auto block = read (reader, 10, 5);
        ASSERT_TRUE (block.has_value());
        EXPECT_EQ (block->getSample (0, 0), 10.0f);
        EXPECT_EQ (block->getSample (1, 4), 1014.0f);

        const HostAudioReader wide (source, true);
        double left[3], right[3];
        void* buffers[] = { left, right };
        ASSERT_TRUE (wide.readAudioSamples (97, 3, buffers));
        EXPECT_EQ (right[2], 1099.0);
    }

    EXPECT_EQ (host.records.audioReadersCreated, 2);
    EXPECT_EQ (host.records.audioReadersDestroyed, 2);
}

// A read must lie inside the 100 samples: 96 plus 5 would need sample 100, while 95 to 99 fits.
// With failure from 50, samples 0 to 49 still read, but 40 to 59 crosses 50 and fails.
TEST_F (HostAudioAccess, ReadsFailOutsideTheSourceAndWhenTheHostFails)
{
    const HostAudioReader reader (source);
    EXPECT_FALSE (read (reader, -1, 5).has_value());
    EXPECT_FALSE (read (reader, 96, 5).has_value());
    EXPECT_TRUE (read (reader, 95, 5).has_value());

    host.setAudioReadsFailFrom (source, 50);
    EXPECT_TRUE (read (reader, 0, 50).has_value());
    EXPECT_FALSE (read (reader, 40, 20).has_value());

    host.setAudioReadsFail (source, true);
    EXPECT_FALSE (read (reader, 0, 1).has_value());
}

// A reader is invalid when access is off or when the host refuses to make one. Reading from it
// fails, and no host reader is counted as created.
TEST_F (HostAudioAccess, NoReaderWithoutAccessOrWhenTheHostCannotMakeOne)
{
    host.enableSamplesAccess (source, false);
    EXPECT_FALSE (HostAudioReader (source).isValid());

    host.enableSamplesAccess (source, true);
    host.setAudioReaderCreationFails (source, true);
    const HostAudioReader failed (source);
    EXPECT_FALSE (failed.isValid());
    EXPECT_FALSE (read (failed, 0, 1).has_value());
    EXPECT_EQ (host.records.audioReadersCreated, 0);
}

// The mid-read callback signals that a read has begun, then blocks until this thread has switched
// access off. The switch therefore happens during the read, which must then fail and be counted
// once.
TEST_F (HostAudioAccess, AReadInProgressFailsWhenAccessIsSwitchedOff)
{
    std::promise<void> readStarted, accessSwitchedOff;
    auto switchedOff = accessSwitchedOff.get_future();
    host.setDuringAudioRead (source, [&] { readStarted.set_value(); switchedOff.wait(); });

    const HostAudioReader reader (source);
    // std::launch::async runs the read on another thread, so the main thread can switch access off
    // while the read is blocked.
    auto worker = std::async (std::launch::async, [&] { return read (reader, 0, 10).has_value(); });

    readStarted.get_future().wait();
    host.enableSamplesAccess (source, false);
    accessSwitchedOff.set_value();

    EXPECT_FALSE (worker.get());
    EXPECT_EQ (host.records.failedAudioReads.load(), 1);
}

//==============================================================================
namespace
{
// AudioFormatReader::readSamples takes int pointers even for floating-point data, so the float
// channels are reinterpreted. The buffer is cleared first, so anything not written reads as 0.
std::pair<bool, juce::AudioBuffer<float>> readAll (juce::AudioFormatReader& reader, juce::int64 start, int count)
{
    juce::AudioBuffer<float> out (2, count);
    out.clear();
    int* channels[] = { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)) };
    const auto ok = reader.readSamples (channels, 2, 0, start, count);
    return { ok, out };
}
} // namespace

// Reading 4 samples from 98 gives the last two samples (98.0, and 1099.0 on channel 1), then zeros
// for positions 100 and 101.
TEST_F (HostAudioAccess, SourceReaderDescribesTheSourceAndPadsBeyondItsEnds)
{
    ARAAudioSourceReader reader (source);
    EXPECT_EQ (reader.sampleRate, 44100.0);
    EXPECT_EQ (reader.numChannels, 2u);
    EXPECT_EQ (reader.lengthInSamples, 100);
    EXPECT_TRUE (reader.usesFloatingPointData);
    EXPECT_EQ (reader.bitsPerSample, 32u);

    const auto [ok, block] = readAll (reader, 98, 4);
    EXPECT_TRUE (ok);
    EXPECT_EQ (block.getSample (0, 0), 98.0f);
    EXPECT_EQ (block.getSample (1, 1), 1099.0f);
    EXPECT_EQ (block.getSample (0, 2), 0.0f);

    // Wholly before or past the source: silence, written only into the asked-for samples.
    for (const auto start : { (juce::int64) -10, (juce::int64) 100, (juce::int64) 150 })
    {
        // Starts of -10, 100 and 150 lie wholly outside the source. The read still reports success
        // and every sample is 0.
        const auto [outsideOk, outside] = readAll (reader, start, 4);
        EXPECT_TRUE (outsideOk) << start;
        EXPECT_EQ (outside.getMagnitude (0, 4), 0.0f) << start;
    }

    // The framework's reading chain works on top of it.
    juce::AudioBuffer<float> viaFramework (2, 3);
    // AudioFormatReader::read with start -1 puts one sample of padding first: destination 0 is
    // silence, and destination 2 is source sample 1, which is 1001 on channel 1.
    ASSERT_TRUE (reader.read (&viaFramework, 0, 3, -1, true, true));
    EXPECT_EQ (viaFramework.getSample (0, 0), 0.0f);
    EXPECT_EQ (viaFramework.getSample (1, 2), 1001.0f);
}

// With access off, the read fails with silence and the reader's host reader is destroyed. Once
// access is back on, the next read makes a second host reader and succeeds.
TEST_F (HostAudioAccess, SourceReaderFollowsSampleAccess)
{
    ARAAudioSourceReader reader (source);
    host.enableSamplesAccess (source, false);

    const auto [offOk, offBlock] = readAll (reader, 10, 4);
    EXPECT_FALSE (offOk);
    EXPECT_EQ (offBlock.getMagnitude (0, 4), 0.0f);
    EXPECT_EQ (host.records.audioReadersDestroyed, 1);

    host.enableSamplesAccess (source, true);
    EXPECT_TRUE (readAll (reader, 10, 4).first);
    EXPECT_TRUE (reader.isValid());
    EXPECT_EQ (host.records.audioReadersCreated, 2);
}

// Each case uses a fresh fixture and reader. A change to rate, count, channel count or samples, or
// removal of the source, must leave the reader invalid and unable to read. A rename or a
// notes-only update must leave it working.
TEST_F (HostAudioAccess, SourceReaderBecomesInvalidForGoodWhenTheAudioChanges)
{
    struct Case
    {
        const char* change;
        std::function<void (SimulatedAraHost&, ARAAudioSource*)> apply;
        bool invalidates;
    };

    const Case cases[] = {
        { "sample rate", [] (auto& h, auto* s) { h.updateAudioSource (s, [] (auto& p) { p.sampleRate = 48000.0; }); }, true },
        { "sample count", [] (auto& h, auto* s) { h.updateAudioSource (s, [] (auto& p) { p.sampleCount = 50; }); }, true },
        { "channel count", [] (auto& h, auto* s) { h.updateAudioSource (s, [] (auto& p) { p.channelCount = 1; }); }, true },
        { "name only", [] (auto& h, auto* s) { h.updateAudioSource (s, [] (auto& p) { p.name = std::optional<juce::String> ("x"); }); }, false },
        { "samples changed", [] (auto& h, auto* s) { h.updateAudioSourceContent (s, ContentUpdateFlags::everythingChanged); }, true },
        { "only notes changed", [] (auto& h, auto* s) { h.updateAudioSourceContent (s, ContentUpdateFlags::onlyNotesChanged); }, false },
        { "source destroyed", [] (auto& h, auto* s) { h.removeAudioSource (s); }, true },
    };

    for (const auto& c : cases)
    {
        AudioSourceFixture fixture;
        ARAAudioSourceReader reader (fixture.source);
        c.apply (fixture.host, fixture.source);
        EXPECT_EQ (reader.isValid(), ! c.invalidates) << c.change;
        EXPECT_EQ (readAll (reader, 0, 4).first, ! c.invalidates) << c.change;

        // Skipped after removal, when the document no longer holds the source. Otherwise,
        // switching access off and on must not make the reader valid again.
        if (c.invalidates && fixture.host.getDocument()->getAudioSources().size() == 1)
        {
            fixture.host.enableSamplesAccess (fixture.source, false);
            fixture.host.enableSamplesAccess (fixture.source, true);
            EXPECT_FALSE (reader.isValid()) << c.change;
        }
    }
}

// Writes a 64-sample two-channel ramp at 22050 Hz to a temporary WAV. The writer is destroyed at
// the end of the block, so the file is complete before the host opens it. A missing sibling file
// gives null. The loaded source reports the rate, the length and the file name, and its last
// channel-1 sample reads as 1063.
TEST (SimulatedHostAudio, SourcesCanComeFromWavFiles)
{
    const juce::TemporaryFile wav (".wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav.getFile()),
                                                                                 22050.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = ramp (64);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    const auto entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    EXPECT_EQ (host.addAudioSourceFromFile (wav.getFile().getSiblingFile ("missing.wav")), nullptr);

    auto* source = host.addAudioSourceFromFile (wav.getFile());
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getSampleRate(), 22050.0);
    EXPECT_EQ (source->getSampleCount(), 64);
    EXPECT_EQ (source->getName(), std::optional<juce::String> (wav.getFile().getFileName()));

    host.enableSamplesAccess (source, true);
    const HostAudioReader reader (source);
    float left[2], right[2];
    void* buffers[] = { left, right };
    ASSERT_TRUE (reader.readAudioSamples (62, 2, buffers));
    EXPECT_EQ (right[1], 1063.0f);
}
