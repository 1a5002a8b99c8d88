#pragma once

#include "platform/ara/ARAHostInterfaces.h"

namespace ara
{
class ARAAudioSource;

/** Reads an audio source's samples from the host. Create and destroy it on the message
    thread while the source allows sample access; read from any one thread at a time.
*/
class HostAudioReader
{
public:
    /** Invalid (and logged) when access is off or the host cannot make a reader. */
    explicit HostAudioReader (const ARAAudioSource* audioSource, bool use64BitSamples = false);
    ~HostAudioReader();

    bool isValid() const noexcept { return reader != nullptr; }
    const ARAAudioSource* getAudioSource() const noexcept { return audioSource; }

    /** Fills one buffer per source channel (floats, or doubles for a 64-bit reader). False
        when the reader is invalid, the range is bad or the host fails the read. */
    bool readAudioSamples (juce::int64 samplePosition, juce::int64 samplesPerChannel, void* const* buffers) const noexcept;

private:
    const ARAAudioSource* audioSource;
    ARAAudioAccessController* controller = nullptr;
    ARAHostRef reader = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostAudioReader)
};
} // namespace ara
