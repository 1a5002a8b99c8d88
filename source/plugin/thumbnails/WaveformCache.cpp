/*
 * Keeps one thumbnail per ARA audio source, keyed by the source pointer and read through an
 * ARAAudioSourceReader. The cache registers as the source's listener when it makes the thumbnail
 * and drops the thumbnail when the source reports its destruction. The destructor unregisters from
 * every source still held.
 */
#include "plugin/thumbnails/WaveformCache.h"

#include "platform/ara/ARAAudioSourceReader.h"

WaveformCache::WaveformCache (juce::AudioFormatManager& manager)
    : formatManager (manager)
{
}

WaveformCache::~WaveformCache()
{
    for (auto& [audioSource, thumbnail] : thumbnails)
        audioSource->removeListener (this);
}

juce::AudioThumbnail& WaveformCache::getOrCreateThumbnail (ara::ARAAudioSource* audioSource)
{
    auto& thumbnail = thumbnails[audioSource];

    if (thumbnail == nullptr)
    {
        thumbnail = std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, formatManager, thumbnailCache);
        // The pre-incremented counter gives each reader a distinct hash, starting at 1, so two
        // sources never share data in thumbnailCache.
        thumbnail->setReader (new ara::ARAAudioSourceReader (audioSource), ++runningNumber);
        audioSource->addListener (this);
    }

    return *thumbnail;
}

juce::AudioThumbnail* WaveformCache::findThumbnail (ara::ARAAudioSource* audioSource) const
{
    const auto found = thumbnails.find (audioSource);
    return found != thumbnails.end() ? found->second.get() : nullptr;
}

void WaveformCache::willDestroyAudioSource (ara::ARAAudioSource* audioSource)
{
    audioSource->removeListener (this);
    thumbnails.erase (audioSource);
}
