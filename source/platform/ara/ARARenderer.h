#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ara
{
/** Common base of the playback and editor renderers of a bound plug-in instance.

    prepareToPlay, releaseResources and reset run on the message thread, never while
    processBlock runs; processBlock runs on the audio thread and must be real-time safe.
*/
class ARARenderer
{
public:
    enum class AlwaysNonRealtime
    {
        no,
        yes
    };

    virtual ~ARARenderer() = default;

    virtual void prepareToPlay (double sampleRate, int maximumSamplesPerBlock, int numChannels,
                                juce::AudioProcessor::ProcessingPrecision precision,
                                AlwaysNonRealtime alwaysNonRealtime = AlwaysNonRealtime::no)
    {
        juce::ignoreUnused (sampleRate, maximumSamplesPerBlock, numChannels, precision, alwaysNonRealtime);
    }

    virtual void releaseResources() {}
    virtual void reset() {}

    virtual bool processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                               const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept = 0;

    /** Double precision is not supported. Not virtual, so that renderers overriding the
        float version do not hide an override. */
    bool processBlock (juce::AudioBuffer<double>& buffer, juce::AudioProcessor::Realtime realtime,
                       const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
    {
        juce::ignoreUnused (buffer, realtime, positionInfo);
        return false;
    }

    /** True between the instance's prepareToPlayForARA and releaseResourcesForARA. */
    bool isPrepared() const noexcept { return prepared; }

private:
    friend class AudioProcessorARAExtension;
    bool prepared = false;
};
} // namespace ara
