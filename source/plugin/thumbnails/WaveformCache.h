#pragma once

#include "platform/ara/ARAAudioSource.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <map>
#include <memory>

/** The waveform thumbnails of a document's ARA audio sources, one per source, read
    through the source's own sample reader. A source's thumbnail goes when the host
    destroys the source, which the cache hears as the source's listener. Message
    thread; the thumbnails load on the framework's thumbnail thread.
*/
class WaveformCache final : public ara::ARAAudioSourceListener
{
public:
    explicit WaveformCache (juce::AudioFormatManager& formatManager);
    ~WaveformCache() override;

    /** The source's thumbnail, made (and the cache registered with the source) on the
        first request. */
    juce::AudioThumbnail& getOrCreateThumbnail (ara::ARAAudioSource* audioSource);

    /** The source's thumbnail, or null when none was made: never creates one. */
    juce::AudioThumbnail* findThumbnail (ara::ARAAudioSource* audioSource) const;

    int getNumThumbnails() const noexcept { return static_cast<int> (thumbnails.size()); }

    static constexpr int samplesPerThumbnailSample = 128;
    static constexpr int maxThumbnailsInMemory = 20;

private:
    void willDestroyAudioSource (ara::ARAAudioSource* audioSource) override;

    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache thumbnailCache { maxThumbnailsInMemory };
    juce::int64 runningNumber = 0;
    std::map<ara::ARAAudioSource*, std::unique_ptr<juce::AudioThumbnail>> thumbnails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformCache)
};
