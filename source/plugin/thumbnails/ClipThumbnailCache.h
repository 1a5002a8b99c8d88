#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <map>
#include <memory>

/** The waveform thumbnails of captured clips, keyed by the clip file's full path.
    Message thread; the thumbnails load on the framework's thumbnail thread.
*/
class ClipThumbnailCache final
{
public:
    explicit ClipThumbnailCache (juce::AudioFormatManager& formatManager);
    ~ClipThumbnailCache();

    /** The thumbnail of the file at this path, made on the first request. */
    juce::AudioThumbnail& getOrCreateThumbnail (const juce::String& clipFilePath);

    /** The thumbnail of that path, or null when none was made: never creates one. */
    juce::AudioThumbnail* findThumbnail (const juce::String& clipFilePath) const;

    /** Destroys the thumbnail of that path, if any. */
    void removeThumbnail (const juce::String& clipFilePath);

    int getNumThumbnails() const noexcept { return static_cast<int> (thumbnails.size()); }

    static constexpr int samplesPerThumbnailSample = 128;
    static constexpr int maxThumbnailsInMemory = 20;

private:
    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache thumbnailCache { maxThumbnailsInMemory };
    std::map<juce::String, std::unique_ptr<juce::AudioThumbnail>> thumbnails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipThumbnailCache)
};
