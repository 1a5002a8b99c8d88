/*
 * Adapts an ARA audio source to juce::AudioFormatReader. The constructor copies the source's rate,
 * channel count and length into the reader's fields and registers as its listener. Listener
 * callbacks on the message thread drop or rebuild the HostAudioReader under the write lock.
 * readSamples takes the read lock without waiting, clears the parts of the request outside the
 * source, asks the host reader for the rest into a scratch buffer, then copies each channel out as
 * floats. Any change to rate, length, channel count or sample content marks the reader invalid for
 * good.
 */
#include "platform/ara/ARAAudioSourceReader.h"

#include "platform/ara/ARAAudioSource.h"

namespace ara
{
ARAAudioSourceReader::ARAAudioSourceReader (ARAAudioSource* source)
    : juce::AudioFormatReader (nullptr, "ARAAudioSourceReader"),
      audioSource (source)
{
    jassert (audioSource != nullptr);
    bitsPerSample = 32;
    usesFloatingPointData = true;
    sampleRate = audioSource->getSampleRate();
    numChannels = (unsigned int) audioSource->getChannelCount();
    lengthInSamples = audioSource->getSampleCount();
    // At least one pointer slot is allocated, so the block is never empty even for a source with
    // zero channels.
    channelPointers.calloc (juce::jmax (1u, numChannels));
    audioSource->addListener (this);

    // Without sample access there is no host reader, and readSamples returns false with silence
    // until didEnableAudioSourceSamplesAccess makes one.
    if (audioSource->isSampleAccessEnabled())
        hostReader = std::make_unique<HostAudioReader> (audioSource);
}

ARAAudioSourceReader::~ARAAudioSourceReader()
{
    // audioSource is null once willDestroyAudioSource has run, and that call already removed the
    // listener.
    if (audioSource != nullptr)
        audioSource->removeListener (this);
}

void ARAAudioSourceReader::invalidate()
{
    // Taking the write lock waits for any readSamples call holding the read lock, so the host
    // reader is never destroyed mid-read.
    const juce::ScopedWriteLock writing (lock);
    valid = false;
    hostReader.reset();
}

void ARAAudioSourceReader::recreateHostReader (bool enable)
{
    const juce::ScopedWriteLock writing (lock);
    hostReader.reset();

    // An invalidated reader never gets a host reader back, so it stays silent.
    if (enable && isValid())
        hostReader = std::make_unique<HostAudioReader> (audioSource);
}

void ARAAudioSourceReader::willUpdateAudioSourceProperties (ARAAudioSource* source, const ARAAudioSourceProperties* properties)
{
    // Runs before the new properties land. A negative count is clamped first, so a new count of -5
    // compares equal to a current count of 0.
    if (properties->sampleRate != source->getSampleRate()
        || juce::jmax ((juce::int64) 0, properties->sampleCount) != source->getSampleCount()
        || properties->channelCount != source->getChannelCount())
        invalidate();
}

void ARAAudioSourceReader::doUpdateAudioSourceContent (ARAAudioSource*, ARAContentUpdateScopes scopes)
{
    if (scopes.affectSamples())
        invalidate();
}

void ARAAudioSourceReader::willEnableAudioSourceSamplesAccess (ARAAudioSource*, bool enable)
{
    if (! enable)
        recreateHostReader (false);
}

void ARAAudioSourceReader::didEnableAudioSourceSamplesAccess (ARAAudioSource*, bool enable)
{
    if (enable)
        recreateHostReader (true);
}

void ARAAudioSourceReader::willDestroyAudioSource (ARAAudioSource* source)
{
    invalidate();
    // The listener is removed here because the destructor can no longer reach the source.
    source->removeListener (this);
    audioSource = nullptr;
}

bool ARAAudioSourceReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    const auto clearDestination = [&] (int from, int count)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr && count > 0)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + from, count);
    };

    // This is a try-lock. If the message thread holds the write lock, the read fails at once with
    // silence instead of blocking.
    const juce::ScopedTryReadLock reading (lock);

    if (! reading.isLocked() || ! isValid() || hostReader == nullptr || ! hostReader->isValid() || numSamples <= 0)
    {
        clearDestination (0, juce::jmax (0, numSamples));
        // A zero or negative request counts as success; every other early exit reports failure.
        return numSamples <= 0;
    }

    // Only the part inside the source is asked of the host; the rest is silence. A read
    // wholly past the end has no part inside: it is all silence, not a negative skip.
    const auto skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, -startSampleInFile);
    // With lengthInSamples 1000, start -10 and 100 samples, skip is 10, first is 0 and count is
    // 90. With start 990, count is 10 and the last 90 are cleared. With start 1200, count clamps
    // to 0.
    const auto first = startSampleInFile + skip;
    const auto count = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (numSamples - skip), lengthInSamples - first);
    clearDestination (0, skip);
    clearDestination (skip + count, numSamples - skip - count);

    if (count == 0)
        return true;

    // The scratch buffer only grows, and avoidReallocating keeps the existing allocation when it
    // is already large enough.
    if (scratch.getNumChannels() < (int) numChannels || scratch.getNumSamples() < count)
        scratch.setSize ((int) numChannels, count, false, false, true);

    for (int c = 0; c < (int) numChannels; ++c)
        channelPointers[c] = scratch.getWritePointer (c);

    const auto ok = hostReader->readAudioSamples (first, count, channelPointers.get());

    for (int c = 0; c < numDestChannels; ++c)
    {
        if (destChannels[c] == nullptr)
            continue;

        // The cast is valid because usesFloatingPointData is set, so destinations hold floats.
        auto* destination = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + skip;

        // Destination channels past the source's count, and every channel when the host read
        // failed, get silence.
        if (ok && c < (int) numChannels)
            juce::FloatVectorOperations::copy (destination, scratch.getReadPointer (c), count);
        else
            juce::FloatVectorOperations::clear (destination, count);
    }

    return ok;
}
} // namespace ara
