#pragma once

#include <juce_core/juce_core.h>

#include <FLAC/stream_decoder.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

/** libFLAC's stream decoder over a file, one frame at a time, each at the sample number
    its own header states. A frame lost to damage leaves a gap before the next one, or,
    where libFLAC fills it, comes as silence; such a frame and one whose checksum fails
    (silence too) are marked damaged.
*/
class DecodedFlacFrames
{
public:
    struct Frame
    {
        juce::int64 start = 0;
        bool damaged = false;
        std::vector<std::vector<FLAC__int32>> samples; // one buffer per channel

        juce::int64 getLength() const noexcept { return samples.empty() ? 0 : (juce::int64) samples.front().size(); }
    };

    explicit DecodedFlacFrames (const juce::File& file);
    ~DecodedFlacFrames();

    /** The stream's STREAMINFO, or nothing when the file is no FLAC stream libFLAC reads. */
    const std::optional<FLAC__StreamMetadata_StreamInfo>& getStreamInfo() const noexcept { return streamInfo; }

    /** The next frame decoded, or nothing at the end of the stream or after a read error. */
    std::optional<Frame> next();

    /** Goes back to the stream's start; false when the file cannot be read again. */
    bool rewind();

private:
    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const;
    };

    static FLAC__StreamDecoderWriteStatus keepFrame (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*);
    static void keepStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*);
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*);

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder;
    std::optional<FLAC__StreamMetadata_StreamInfo> streamInfo;
    std::deque<Frame> decoded; // one decoding step may give several frames
    bool errorPending = false;

    JUCE_DECLARE_NON_COPYABLE (DecodedFlacFrames)
};
