#include "plugin/thumbnails/ClipThumbnailCache.h"

ClipThumbnailCache::ClipThumbnailCache (juce::AudioFormatManager& manager)
    : formatManager (manager)
{
}

ClipThumbnailCache::~ClipThumbnailCache() = default;

juce::AudioThumbnail& ClipThumbnailCache::getOrCreateThumbnail (const juce::String& clipFilePath)
{
    auto& thumbnail = thumbnails[clipFilePath];

    if (thumbnail == nullptr)
    {
        thumbnail = std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, formatManager, thumbnailCache);
        thumbnail->setSource (new juce::FileInputSource (juce::File (clipFilePath), false));
    }

    return *thumbnail;
}

juce::AudioThumbnail* ClipThumbnailCache::findThumbnail (const juce::String& clipFilePath) const
{
    const auto found = thumbnails.find (clipFilePath);
    return found != thumbnails.end() ? found->second.get() : nullptr;
}

void ClipThumbnailCache::removeThumbnail (const juce::String& clipFilePath)
{
    thumbnails.erase (clipFilePath);
}
