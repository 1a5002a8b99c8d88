#pragma once

#include "DecodingReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

class MonoResampler;
struct OggVorbis_File;

/** An Ogg Vorbis file read link by link: a chained file (streams joined one after another,
    as internet radio sends them or `cat` joins them) may change its channels and its
    sample rate at every link.

    A file whose links agree is read at their channels and rate. Otherwise each link is
    mixed to one channel (the mean of its channels) and resampled to the highest rate of
    the links, so that every link keeps its own times and pitches.

    The length is what the pages hold, found by decoding the file once when it is opened:
    a last granule position may claim far more.
*/
class ChainedOggReader final : public DecodingReader
{
public:
    /** Nothing when the file is not Ogg Vorbis or cannot be decoded. */
    static std::unique_ptr<ChainedOggReader> open (const juce::File& file);

    ~ChainedOggReader() override;

    /** The frames the granule positions claim, at this reader's rate: more than
        lengthInSamples when they claim more than the pages hold. */
    juce::int64 getClaimedFrames() const noexcept { return claimedFrames; }

private:
    struct Link
    {
        int channels = 0;
        double rate = 0.0;
        juce::int64 start = 0;  // its first frame, at this reader's rate
        juce::int64 frames = 0; // at this reader's rate
        std::unique_ptr<MonoResampler> resampler; // when its rate is not this reader's
    };

    explicit ChainedOggReader (std::unique_ptr<juce::FileInputStream> stream);

    bool measureLinks();
    bool restart() override;
    void decodeMore() override;
    void finishLinkUpTo (size_t link);
    void append (const float* const* channels, int linkChannels, int frames);

    std::unique_ptr<juce::FileInputStream> file;
    std::unique_ptr<OggVorbis_File> vorbis;
    std::vector<Link> links;
    bool mixesToMono = false;
    juce::int64 claimedFrames = 0;

    size_t currentLink = 0;
    juce::int64 producedInLink = 0;
    std::vector<float> mono, resampled;

    JUCE_DECLARE_NON_COPYABLE (ChainedOggReader)
};
