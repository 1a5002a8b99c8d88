#include "DecodedFlacFrames.h"

#include <algorithm>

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

    while (decoded.empty())
    {
        if (! FLAC__stream_decoder_process_single (decoder.get()))
            return std::nullopt;

        if (decoded.empty() && FLAC__stream_decoder_get_state (decoder.get()) >= FLAC__STREAM_DECODER_END_OF_STREAM)
            return std::nullopt;
    }

    auto frame = std::move (decoded.front());
    decoded.pop_front();
    return frame;
}

bool DecodedFlacFrames::rewind()
{
    decoded.clear();
    errorPending = false;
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
    Frame kept { header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER ? (juce::int64) header.number.sample_number
                                                                              : (juce::int64) header.number.frame_number * header.blocksize,
                 false, {} };

    auto silent = true;

    for (unsigned int c = 0; c < header.channels; ++c)
    {
        kept.samples.emplace_back (samples[c], samples[c] + header.blocksize);
        silent = silent && std::all_of (samples[c], samples[c] + header.blocksize, [] (FLAC__int32 s) { return s == 0; });
    }

    // After an error libFLAC gives the frame whose checksum failed, and frames it lost,
    // as silence: every silent frame until one with sound is the damage.
    kept.damaged = frames.errorPending && silent;
    frames.errorPending = frames.errorPending && silent;
    frames.decoded.push_back (std::move (kept));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecodedFlacFrames::keepStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<DecodedFlacFrames*> (self)->streamInfo = metadata->data.stream_info;
}

// A frame lost without a fill shows as the gap before the next one.
void DecodedFlacFrames::noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
{
    static_cast<DecodedFlacFrames*> (self)->errorPending = true;
}
