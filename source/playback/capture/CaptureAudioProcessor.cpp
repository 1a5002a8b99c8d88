#include "playback/capture/CaptureAudioProcessor.h"

#include "playback/capture/WavFileRepair.h"
#include "plugin/logging/Logging.h"

#include <thread>

namespace
{
constexpr int captureBitsPerSample = 16;
constexpr int captureStreamBufferBytes = 32768;
constexpr int writerStopWarningMilliseconds = 5000;

std::unique_ptr<juce::OutputStream> openFileReplacingContents (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, captureStreamBufferBytes);

    if (! stream->openedOk())
        return {};

    // A file output stream appends to an existing file, which would leave a WAV file
    // inside another: start from an empty file instead.
    if (! stream->setPosition (0) || stream->truncate().failed())
        return {};

    return stream;
}
} // namespace

//==============================================================================
CaptureAudioProcessor::CaptureWriterThread::CaptureWriterThread (CaptureAudioProcessor& ownerToUse)
    : juce::Thread ("CaptureWriterThread"), owner (ownerToUse)
{
}

void CaptureAudioProcessor::CaptureWriterThread::run()
{
    while (! threadShouldExit())
    {
        owner.wakeUp.wait (-1);

        if (threadShouldExit())
            break;

        owner.writePendingAudio();
    }

    // Everything pushed before the stop reaches the file.
    owner.writePendingAudio();
}

//==============================================================================
std::unique_ptr<CaptureAudioProcessor> CaptureAudioProcessor::create()
{
    return create (openFileReplacingContents);
}

std::unique_ptr<CaptureAudioProcessor> CaptureAudioProcessor::create (StreamOpener opener)
{
    return std::unique_ptr<CaptureAudioProcessor> (new CaptureAudioProcessor (std::move (opener)));
}

CaptureAudioProcessor::CaptureAudioProcessor (StreamOpener opener)
    : openStream (std::move (opener))
{
}

CaptureAudioProcessor::~CaptureAudioProcessor()
{
    stop();
}

//==============================================================================
void CaptureAudioProcessor::prepare (double newSampleRate, int numChannels)
{
    pendingSampleRate = newSampleRate;
    pendingChannels = numChannels;
    formatPending = true;
}

void CaptureAudioProcessor::applyFormat (double newSampleRate, int numChannels)
{
    formatPending = false;
    sampleRate = newSampleRate;
    const auto length = (int) (ringSeconds * newSampleRate);

    if (length < 1 || numChannels < 1)
    {
        ring.setSize (0, 0);
        ringIndex.reset();
        return;
    }

    ring.setSize (numChannels, length);
    ringIndex = std::make_unique<juce::AbstractFifo> (length);
}

void CaptureAudioProcessor::start (const juce::File& file)
{
    if (running.load())
        return;

    if (formatPending)
        applyFormat (pendingSampleRate, pendingChannels);

    if (ringIndex != nullptr)
    {
        ringIndex->reset();
        ring.clear();
    }

    totalSamples = 0;
    heldSamples = 0;
    owedSilence = 0;
    droppedSamples = 0;
    writtenSamples = 0;
    writeFailed = false;
    filePosition = 0;
    gapStart = 0;
    gapLength = 0;

    openWriter (file);

    if (writer == nullptr)
        return;

    scratch.setSize (ring.getNumChannels(), writeChunkSamples);
    running = true;

    if (! writerThread.isThreadRunning())
        writerThread.startThread();
}

void CaptureAudioProcessor::openWriter (const juce::File& file)
{
    // Checked before the file is made, so a capture that cannot run leaves no empty file.
    if (ring.getNumChannels() < 1 || sampleRate <= 0.0)
    {
        logLine ("ERROR Capture has no channels or sample rate; " + file.getFullPathName() + " not written");
        return;
    }

    auto stream = openStream (file);

    if (stream == nullptr)
    {
        logLine ("ERROR Capture could not open " + file.getFullPathName());
        return;
    }

    std::unique_ptr<juce::AudioFormatWriter> newWriter (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) ring.getNumChannels(),
                                                captureBitsPerSample, {}, 0));

    if (newWriter == nullptr)
    {
        logLine ("ERROR Capture could not write a WAV file at " + file.getFullPathName());
        return;
    }

    stream.release(); // now owned by the writer
    path = file.getFullPathName();
    writer = std::move (newWriter);
}

//==============================================================================
void CaptureAudioProcessor::pushBlock (const juce::AudioBuffer<float>& block, int startSample, int endSample)
{
    store (block, startSample, endSample, false);
}

void CaptureAudioProcessor::holdBlock (const juce::AudioBuffer<float>& block, juce::Range<int> stored,
                                       juce::Range<int> keptIfLast)
{
    store (block, stored.getStart(), stored.getEnd(), true, keptIfLast);
}

void CaptureAudioProcessor::keepHeldSamples (juce::Range<int> kept) noexcept
{
    pushing = true;

    if (running.load())
        commitHeldSamples (kept);

    pushing = false;
}

void CaptureAudioProcessor::keepHeldSamplesIfLast (juce::Range<int> kept) noexcept
{
    pushing = true;

    if (running.load())
        heldIfLast = kept;

    pushing = false;
}

void CaptureAudioProcessor::keepHeldBlock() noexcept
{
    keepHeldSamples (heldIfLast);
}

void CaptureAudioProcessor::store (const juce::AudioBuffer<float>& block, int startSample, int endSample, bool holdBack,
                                   juce::Range<int> keptIfLast)
{
    pushing = true;

    // The running flag is read first: the ring may only be touched while it is set.
    startSample = juce::jlimit (0, block.getNumSamples(), startSample);
    const auto length = juce::jlimit (startSample, block.getNumSamples(), endSample) - startSample;

    if (running.load() && ringIndex != nullptr)
    {
        commitAllHeldSamples();

        if (length > 0 && block.getNumChannels() >= 1)
        {
            // Once samples are owed, whole blocks are owed until the writer has written the
            // silence, so nothing later can reach the file before it.
            const auto stored = owedSilence.load() > 0 ? 0 : juce::jmin (length, ringIndex->getFreeSpace());
            copyIntoRing (block, startSample, stored);

            if (holdBack && stored == length)
            {
                heldSamples = stored;
                heldOffset = startSample;
                heldIfLast = keptIfLast;
            }
            else
            {
                ringIndex->finishedWrite (stored);

                if (stored < length)
                {
                    droppedSamples += length - stored;
                    owedSilence += length - stored;
                }

                totalSamples += length;
                wakeUp.signal();
            }
        }
    }

    pushing = false;
}

void CaptureAudioProcessor::copyIntoRing (const juce::AudioBuffer<float>& block, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto channels = juce::jmin (ring.getNumChannels(), block.getNumChannels());
    int start1, size1, start2, size2;
    ringIndex->prepareToWrite (numSamples, start1, size1, start2, size2);

    for (int c = 0; c < ring.getNumChannels(); ++c)
    {
        auto* dest = ring.getWritePointer (c);

        if (c >= channels || block.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (dest + start1, size1);
            juce::FloatVectorOperations::clear (dest + start2, size2);
        }
        else
        {
            const auto* source = block.getReadPointer (c, startSample);
            juce::FloatVectorOperations::copy (dest + start1, source, size1);
            juce::FloatVectorOperations::copy (dest + start2, source + size1, size2);
        }
    }
}

void CaptureAudioProcessor::commitHeldSamples (juce::Range<int> kept) noexcept
{
    // The held samples outside the kept ones were never counted as written: the next write
    // goes over them.
    const auto from = juce::jlimit (0, heldSamples, kept.getStart() - heldOffset);
    const auto count = juce::jlimit (from, heldSamples, kept.getEnd() - heldOffset) - from;
    heldSamples = 0;

    if (count <= 0)
        return;

    if (from > 0)
        moveHeldSamplesBack (from, count);

    ringIndex->finishedWrite (count);
    totalSamples += count;
    wakeUp.signal();
}

void CaptureAudioProcessor::commitAllHeldSamples() noexcept
{
    commitHeldSamples ({ heldOffset, heldOffset + heldSamples });
}

void CaptureAudioProcessor::moveHeldSamplesBack (int from, int numSamples) noexcept
{
    // The held samples start at the write position: the kept ones move there, front first,
    // so none is overwritten before it moved.
    int start1, size1, start2, size2;
    ringIndex->prepareToWrite (from + numSamples, start1, size1, start2, size2);
    const auto length = ring.getNumSamples();

    for (int c = 0; c < ring.getNumChannels(); ++c)
    {
        auto* samples = ring.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
            samples[(start1 + i) % length] = samples[(start1 + from + i) % length];
    }
}

void CaptureAudioProcessor::waitForPushToFinish() const noexcept
{
    // A push lasts microseconds; both flags are sequentially consistent, so a push that
    // still saw the capture running is seen here.
    while (pushing.load())
        std::this_thread::yield();
}

juce::String CaptureAudioProcessor::stop()
{
    if (! running.load())
        return {};

    running = false;
    waitForPushToFinish();

    // Nothing followed the held block: it is the capture's last.
    commitHeldSamples (heldIfLast);

    writerThread.signalThreadShouldExit();
    wakeUp.signal();

    if (! writerThread.waitForThreadToExit (writerStopWarningMilliseconds))
    {
        logLine ("ERROR Capture writer still busy after 5 s; waiting for it to finish " + path);
        writerThread.waitForThreadToExit (-1);
    }

    writer.reset(); // finishes the header and closes the file

    if (writeFailed.load())
    {
        // The writer's header counts what it handed to the stream, which may be more than
        // reached the disk: fit the header to the whole frames the file holds.
        if (const auto framesInFile = fitWavDataToFile (juce::File (path)); framesInFile >= 0)
            writtenSamples = framesInFile;
    }

    return path;
}

//==============================================================================
void CaptureAudioProcessor::writePendingAudio()
{
    if (writer == nullptr || ringIndex == nullptr || ring.getNumChannels() < 1)
        return;

    for (;;)
    {
        // Read before the ring: everything in the ring now was pushed before this silence
        // was owed, and nothing enters the ring while silence is owed.
        const auto owed = owedSilence.load();
        const auto ready = ringIndex->getNumReady();

        if (ready == 0 && owed == 0)
            return;

        for (int done = 0; done < ready;)
        {
            const auto n = juce::jmin (ready - done, writeChunkSamples);
            int start1, size1, start2, size2;
            ringIndex->prepareToRead (n, start1, size1, start2, size2);
            readRingIntoScratch (start1, size1, 0);
            readRingIntoScratch (start2, size2, size1);
            writeChunk (n);
            ringIndex->finishedRead (n);
            done += n;
        }

        if (owed > 0)
            writeOwedSilence (owed);
    }
}

void CaptureAudioProcessor::readRingIntoScratch (int start, int numSamples, int scratchOffset)
{
    if (numSamples <= 0)
        return;

    for (int c = 0; c < ring.getNumChannels(); ++c)
        juce::FloatVectorOperations::copy (scratch.getWritePointer (c, scratchOffset), ring.getReadPointer (c, start),
                                           numSamples);
}

void CaptureAudioProcessor::writeOwedSilence (juce::int64 owed)
{
    if (gapLength == 0)
        gapStart = filePosition;

    scratch.clear();

    for (auto left = owed; left > 0;)
    {
        const auto n = (int) juce::jmin (left, (juce::int64) writeChunkSamples);
        writeChunk (n);
        left -= n;
    }

    gapLength += owed;

    // Only now may the audio thread fill the ring again, behind the silence.
    if (owedSilence.fetch_sub (owed) == owed)
        logClosedGap();
}

void CaptureAudioProcessor::logClosedGap()
{
    logLine ("ERROR Capture could not keep up: " + juce::String (gapLength) + " samples from "
             + juce::String ((double) gapStart / sampleRate, 3) + " s written as silence in " + path);
    gapLength = 0;
}

void CaptureAudioProcessor::writeChunk (int numSamples)
{
    filePosition += numSamples;

    if (writeFailed.load())
        return;

    if (! writer->writeFromFloatArrays (scratch.getArrayOfReadPointers(), scratch.getNumChannels(), numSamples))
    {
        writeFailed = true;
        logLine ("ERROR Capture could not write to " + path + " (disk full?); the file keeps the "
                 + juce::String (writtenSamples.load()) + " samples written before");
        return;
    }

    writtenSamples += numSamples;
}
