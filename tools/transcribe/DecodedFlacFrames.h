#pragma once

#include <juce_core/juce_core.h>

#include <FLAC/stream_decoder.h>

#include <memory>
#include <optional>

/** libFLAC's stream decoder over a file, one frame at a time, each at the sample number
    its own header states: a frame lost to damage leaves a gap before the next one, and
    a frame whose checksum fails comes as silence of its length, marked damaged.
*/
class DecodedFlacFrames
{
public:
    struct Frame
    {
        juce::int64 start = 0;
        int length = 0;
        bool damaged = false;
        const FLAC__int32* const* samples = nullptr; // one buffer per channel, valid until the next call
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
    std::optional<Frame> decoded;
    bool checksumFailed = false;

    JUCE_DECLARE_NON_COPYABLE (DecodedFlacFrames)
};
