#include "plugin/thumbnails/ClipThumbnailCache.h"

ClipThumbnailCache::ClipThumbnailCache (juce::AudioFormatManager& manager)
    : formatManager (manager)
{
}

ClipThumbnailCache::~ClipThumbnailCache() = default;

juce::AudioThumbnail& ClipThumbnailCache::getOrCreateThumbnail (const juce::String& clipFilePath)
{
    auto& entry = thumbnails[clipFilePath];

    if (entry.thumbnail == nullptr)
    {
        entry.thumbnail = std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, formatManager, thumbnailCache);
        entry.thumbnail->setSource (new juce::FileInputSource (juce::File (clipFilePath), false));
    }

    ++entry.users;
    return *entry.thumbnail;
}

void ClipThumbnailCache::reloadThumbnail (const juce::String& clipFilePath)
{
    auto* thumbnail = findThumbnail (clipFilePath);

    if (thumbnail == nullptr)
        return;

    auto source = std::make_unique<juce::FileInputSource> (juce::File (clipFilePath), false);
    thumbnailCache.removeThumb (source->hashCode());
    thumbnail->setSource (source.release());
}

juce::AudioThumbnail* ClipThumbnailCache::findThumbnail (const juce::String& clipFilePath) const
{
    const auto found = thumbnails.find (clipFilePath);
    return found != thumbnails.end() ? found->second.thumbnail.get() : nullptr;
}

void ClipThumbnailCache::removeThumbnail (const juce::String& clipFilePath)
{
    const auto found = thumbnails.find (clipFilePath);

    if (found != thumbnails.end() && --found->second.users <= 0)
        thumbnails.erase (found);
}
