#pragma once

#include "playback/capture/CaptureAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace testcapture
{
/** A noise-like test signal that never comes near zero (|x| >= 0.05), so a run of zeros in
    a captured file is owed silence and a shifted sample shows as a mismatch.
*/
inline float signalSample (int channel, juce::int64 index)
{
    auto h = (juce::uint32) index * 2654435761u ^ (juce::uint32) (channel + 1) * 0x9e3779b9u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    const auto magnitude = 0.05f + 0.9f * (float) (h & 0xffffu) / 65535.0f;
    return (h & 0x10000u) != 0 ? -magnitude : magnitude;
}

/** The largest difference a 16-bit file makes to a sample in -1 ... 1. */
constexpr float sixteenBitStep = 1.0f / 32768.0f;

/** Block sizes from 1 to 4096, both ends included, in a reproducible order. */
inline std::vector<int> variedBlockSizes (int count, unsigned seed = 1)
{
    std::mt19937 random (seed);
    std::vector<int> sizes { 1, 4096, 2, 4095 };

    while ((int) sizes.size() < count)
        sizes.push_back (1 + (int) (random() % 4096u));

    return sizes;
}

/** Pushes the test signal into a capture block by block without allocating. */
class SignalPusher
{
public:
    SignalPusher (int numChannelsToUse, std::vector<int> blockSizesToCycle)
        : numChannels (numChannelsToUse), sizes (std::move (blockSizesToCycle)), source (numChannels, 4096)
    {
    }

    /** Pushes one block of the next size; returns its length. Audio thread. */
    int pushNextBlock (CaptureAudioProcessor& capture)
    {
        const auto length = sizes[nextSize];
        nextSize = (nextSize + 1) % sizes.size();

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                source.setSample (c, i, signalSample (c, position + i));

        juce::AudioBuffer<float> block (source.getArrayOfWritePointers(), numChannels, 0, length);
        capture.pushBlock (block);
        position += length;
        return length;
    }

    /** Pushes blocks until at least count samples went in; returns the block starts. */
    std::vector<juce::int64> pushAtLeast (CaptureAudioProcessor& capture, juce::int64 count)
    {
        std::vector<juce::int64> starts;

        for (const auto end = position + count; position < end;)
        {
            starts.push_back (position);
            pushNextBlock (capture);
        }

        return starts;
    }

    juce::int64 getPosition() const noexcept { return position; }

private:
    int numChannels;
    std::vector<int> sizes;
    size_t nextSize = 0;
    juce::int64 position = 0;
    juce::AudioBuffer<float> source;
};

/** What a WAV file holds, read back through the framework's reader. */
struct WavContents
{
    bool readable = false;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> audio;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents contents;
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return contents;

    contents.readable = true;
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.floatingPoint = reader->usesFloatingPointData;
    contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return contents;
}

/** The first frame from `from` on where the file differs from the signal starting at
    signalStart by more than 16-bit rounding, or the file's length when none does.
*/
inline int firstMismatch (const juce::AudioBuffer<float>& audio, int from, int to, juce::int64 signalStart)
{
    for (int i = from; i < to; ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (std::abs (audio.getSample (c, i) - signalSample (c, signalStart + i)) > sixteenBitStep * 1.001f)
                return i;

    return to;
}

/** The first frame from `from` on that is not silent in every channel, or `to`. */
inline int endOfSilence (const juce::AudioBuffer<float>& audio, int from, int to)
{
    for (int i = from; i < to; ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, i) != 0.0f)
                return i;

    return to;
}

/** A disk the test controls: writes wait while it is held, and a write that would grow
    the file beyond the byte limit writes what fits and fails, as on a full disk.
*/
struct TestDisk
{
    TestDisk() { released.signal(); }

    void hold() { released.reset(); }
    void release() { released.signal(); }

    /** An opener for CaptureAudioProcessor::create writing real files through this disk. */
    CaptureAudioProcessor::StreamOpener opener()
    {
        return [this] (const juce::File& file) -> std::unique_ptr<juce::OutputStream>
        {
            auto stream = std::make_unique<juce::FileOutputStream> (file);

            if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
                return {};

            return std::make_unique<Stream> (*this, std::move (stream));
        };
    }

    juce::WaitableEvent released { true };
    std::atomic<juce::int64> byteLimit { std::numeric_limits<juce::int64>::max() };
    std::atomic<int> failedWrites { 0 };

private:
    class Stream final : public juce::OutputStream
    {
    public:
        Stream (TestDisk& diskToUse, std::unique_ptr<juce::FileOutputStream> fileToUse)
            : disk (diskToUse), file (std::move (fileToUse))
        {
        }

        bool write (const void* data, size_t numBytes) override
        {
            disk.released.wait (-1);
            const auto room = disk.byteLimit.load() - file->getPosition();

            if ((juce::int64) numBytes <= room)
                return file->write (data, numBytes);

            if (room > 0)
                file->write (data, (size_t) room);

            ++disk.failedWrites;
            return false;
        }

        void flush() override { file->flush(); }
        bool setPosition (juce::int64 position) override { return file->setPosition (position); }
        juce::int64 getPosition() override { return file->getPosition(); }

    private:
        TestDisk& disk;
        std::unique_ptr<juce::FileOutputStream> file;
    };
};
} // namespace testcapture
