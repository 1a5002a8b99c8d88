#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

/** Owners of the FFmpeg libraries' objects, each freed by the library's own call. */
namespace libav
{
struct FormatContextCloser
{
    void operator() (AVFormatContext* context) const { avformat_close_input (&context); }
};

struct CodecContextFreer
{
    void operator() (AVCodecContext* context) const { avcodec_free_context (&context); }
};

struct FrameFreer
{
    void operator() (AVFrame* frame) const { av_frame_free (&frame); }
};

struct PacketFreer
{
    void operator() (AVPacket* packet) const { av_packet_free (&packet); }
};

struct ResamplerFreer
{
    void operator() (SwrContext* resampler) const { swr_free (&resampler); }
};

/** A custom I/O context and the buffer it reads into, which it may have replaced. */
struct IoContextFreer
{
    void operator() (AVIOContext* context) const
    {
        if (context != nullptr)
            av_freep (&context->buffer);

        avio_context_free (&context);
    }
};

using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;
using IoContext = std::unique_ptr<AVIOContext, IoContextFreer>;
} // namespace libav
