#include "DecodedFlacFrames.h"

void DecodedFlacFrames::DecoderDeleter::operator() (FLAC__StreamDecoder* d) const
{
    FLAC__stream_decoder_delete (d);
}

DecodedFlacFrames::DecodedFlacFrames (const juce::File& file) : decoder (FLAC__stream_decoder_new())
{
    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), keepFrame, keepStreamInfo, noteError, this)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()))
        streamInfo.reset();
}

DecodedFlacFrames::~DecodedFlacFrames()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_finish (decoder.get());
}

std::optional<DecodedFlacFrames::Frame> DecodedFlacFrames::next()
{
    if (! streamInfo.has_value())
        return std::nullopt;

    for (;;)
    {
        decoded.reset();

        if (! FLAC__stream_decoder_process_single (decoder.get()))
            return std::nullopt;

        if (decoded.has_value())
            return decoded;

        const auto state = FLAC__stream_decoder_get_state (decoder.get());

        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state > FLAC__STREAM_DECODER_END_OF_STREAM)
            return std::nullopt;
    }
}

bool DecodedFlacFrames::rewind()
{
    checksumFailed = false;
    return streamInfo.has_value() && FLAC__stream_decoder_reset (decoder.get())
        && FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
}

FLAC__StreamDecoderWriteStatus DecodedFlacFrames::keepFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                            const FLAC__int32* const samples[], void* self)
{
    auto& frames = *static_cast<DecodedFlacFrames*> (self);
    const auto& header = frame->header;

    // libFLAC states a fixed-size stream's frame number as its first sample already;
    // a frame number left as such counts blocks of this frame's size.
    const auto start = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                         ? (juce::int64) header.number.sample_number
                         : (juce::int64) header.number.frame_number * header.blocksize;

    frames.decoded = Frame { start, (int) header.blocksize, frames.checksumFailed, samples };
    frames.checksumFailed = false;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecodedFlacFrames::keepStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<DecodedFlacFrames*> (self)->streamInfo = metadata->data.stream_info;
}

// A frame lost shows as the gap before the next one; a frame whose checksum fails comes
// next, as silence.
void DecodedFlacFrames::noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
{
    if (status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH)
        static_cast<DecodedFlacFrames*> (self)->checksumFailed = true;
}
