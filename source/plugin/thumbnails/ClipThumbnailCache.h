#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <map>
#include <memory>

/** The waveform thumbnails of captured clips, keyed by the clip file's full path. Each
    thumbnail counts its users (the clip painters of every open editor), so that one
    editor closing leaves the others theirs. Message thread; the thumbnails load on the
    framework's thumbnail thread.
*/
class ClipThumbnailCache final
{
public:
    explicit ClipThumbnailCache (juce::AudioFormatManager& formatManager);
    ~ClipThumbnailCache();

    /** The thumbnail of the file at this path, made on the first request; each call
        counts one more user, whom removeThumbnail lets go. */
    juce::AudioThumbnail& getOrCreateThumbnail (const juce::String& clipFilePath);

    /** The thumbnail of that path, or null when none was made: never creates one. */
    juce::AudioThumbnail* findThumbnail (const juce::String& clipFilePath) const;

    /** Lets one user of that path's thumbnail go; the last one's going destroys it. */
    void removeThumbnail (const juce::String& clipFilePath);

    /** Reads that path's thumbnail from its file again (a file put back after it was
        missing), forgetting what the framework's cache kept of it. */
    void reloadThumbnail (const juce::String& clipFilePath);

    int getNumThumbnails() const noexcept { return static_cast<int> (thumbnails.size()); }

    static constexpr int samplesPerThumbnailSample = 128;
    static constexpr int maxThumbnailsInMemory = 20;

private:
    /** Lets the thumbnail read the file, unless its frames are too large to be read. */
    void readFromFile (juce::AudioThumbnail& thumbnail, const juce::File& file);

    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache thumbnailCache { maxThumbnailsInMemory };
    struct Entry
    {
        std::unique_ptr<juce::AudioThumbnail> thumbnail;
        int users = 0;
    };

    std::map<juce::String, Entry> thumbnails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipThumbnailCache)
};
