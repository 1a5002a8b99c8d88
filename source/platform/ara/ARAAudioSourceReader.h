#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/HostAudioReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace ara
{
/** A JUCE audio-format reader over an ARA audio source, for reading chains such as
    juce::BufferingAudioReader. It reads 32-bit floats at the source's rate, channel count
    and length.

    It holds a host reader while sample access is enabled, dropping it when access is
    switched off and making a new one when it comes back. It becomes invalid for good when
    the source's rate, length or channel count changes, when the host says its samples
    changed, and when the source is destroyed; the owner then makes a new reader.

    Create and destroy it on the message thread. readSamples runs on one reading thread at
    a time and never waits: while the message thread switches the host reader it returns
    false with silence.
*/
class ARAAudioSourceReader : public juce::AudioFormatReader,
                             private ARAAudioSourceListener
{
public:
    explicit ARAAudioSourceReader (ARAAudioSource* audioSource);
    ~ARAAudioSourceReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** False once the source changed in a way this reader cannot follow. */
    bool isValid() const noexcept { return valid.load (std::memory_order_acquire); }

private:
    void invalidate();
    void recreateHostReader (bool enable);

    void willUpdateAudioSourceProperties (ARAAudioSource*, const ARAAudioSourceProperties*) override;
    void doUpdateAudioSourceContent (ARAAudioSource*, ARAContentUpdateScopes) override;
    void willEnableAudioSourceSamplesAccess (ARAAudioSource*, bool) override;
    void didEnableAudioSourceSamplesAccess (ARAAudioSource*, bool) override;
    void willDestroyAudioSource (ARAAudioSource*) override;

    ARAAudioSource* audioSource;
    std::atomic<bool> valid { true };
    std::unique_ptr<HostAudioReader> hostReader;
    juce::ReadWriteLock lock;
    juce::AudioBuffer<float> scratch;
    juce::HeapBlock<void*> channelPointers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAAudioSourceReader)
};
} // namespace ara
