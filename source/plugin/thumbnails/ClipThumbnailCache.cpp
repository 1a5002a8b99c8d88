/*
 * Keeps one reference-counted AudioThumbnail per clip file path, all sharing one framework
 * AudioThumbnailCache. Every getOrCreateThumbnail call counts a user and every removeThumbnail
 * call releases one, so the two must be paired; the entry is erased at zero. Before a thumbnail
 * gets its file as source, readFromFile asks findUnreadableFrameSize about the file and clears the
 * thumbnail instead when a problem is reported. reloadThumbnail drops the shared cache's data for
 * the file's hash, then reads again.
 */
#include "plugin/thumbnails/ClipThumbnailCache.h"

#include "analysis/audiofile/FormatReaderSamples.h"
#include "plugin/logging/Logging.h"

ClipThumbnailCache::ClipThumbnailCache (juce::AudioFormatManager& manager)
    : formatManager (manager)
{
}

ClipThumbnailCache::~ClipThumbnailCache() = default;

juce::AudioThumbnail& ClipThumbnailCache::getOrCreateThumbnail (const juce::String& clipFilePath)
{
    // For a new path, operator[] inserts an empty entry, so a null thumbnail marks the first
    // request.
    auto& entry = thumbnails[clipFilePath];

    if (entry.thumbnail == nullptr)
    {
        entry.thumbnail = std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, formatManager, thumbnailCache);
        readFromFile (*entry.thumbnail, juce::File (clipFilePath));
    }

    ++entry.users;
    return *entry.thumbnail;
}

void ClipThumbnailCache::reloadThumbnail (const juce::String& clipFilePath)
{
    auto* thumbnail = findThumbnail (clipFilePath);

    if (thumbnail == nullptr)
        return;

    const juce::File file (clipFilePath);
    // The hash matches the one setSource computes for the same file with the same false flag.
    // Without this removal, the shared cache could hand back the data it kept from before.
    thumbnailCache.removeThumb (juce::FileInputSource (file, false).hashCode());
    readFromFile (*thumbnail, file);
}

void ClipThumbnailCache::readFromFile (juce::AudioThumbnail& thumbnail, const juce::File& file)
{
    // The thumbnail thread would read a file whose frames are too large for the framework's
    // readers without end: such a file is drawn as no waveform.
    if (const std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file)); reader != nullptr)
    {
        juce::FileInputStream stream (file);

        if (const auto problem = findUnreadableFrameSize (*reader, stream); problem.isNotEmpty())
        {
            logLine ("ERROR Waveform not drawn: cannot read the captured file " + file.getFullPathName() + ": " + problem);
            // Clearing also drops any source the thumbnail had before, as on a reload.
            thumbnail.clear();
            return;
        }
    }

    // The false flag leaves the file's time out of the hash, so the hash depends on the path
    // alone. The thumbnail takes ownership of the new source.
    thumbnail.setSource (new juce::FileInputSource (file, false));
}

juce::AudioThumbnail* ClipThumbnailCache::findThumbnail (const juce::String& clipFilePath) const
{
    const auto found = thumbnails.find (clipFilePath);
    return found != thumbnails.end() ? found->second.thumbnail.get() : nullptr;
}

void ClipThumbnailCache::removeThumbnail (const juce::String& clipFilePath)
{
    const auto found = thumbnails.find (clipFilePath);

    // A path never requested is ignored. At zero users the thumbnail is destroyed, and references
    // returned earlier become invalid.
    if (found != thumbnails.end() && --found->second.users <= 0)
        thumbnails.erase (found);
}
