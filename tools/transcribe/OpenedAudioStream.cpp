#include "OpenedAudioStream.h"

#include "MonoMixer.h"

extern "C"
{
#include <libavutil/avstring.h>
}

#include <string>

namespace
{
// The demuxers of audio files and of containers that carry audio, none of which opens
// another file: WAV, RF64 and BW64 (wav), Wave64, AIFF and AIFC, FLAC, Ogg, MP3,
// MP4/M4A/MOV, Matroska and WebM, CAF, WavPack, AU, raw AAC (ADTS), AC-3, E-AC-3, DTS, AMR,
// Monkey's Audio, TTA, Musepack, ASF/WMA, Creative Voice, DSD.
constexpr const char* audioDemuxers = "wav,w64,aiff,flac,ogg,mp3,mov,matroska,caf,wv,au,aac,ac3,eac3,dts,amr,ape,tta,mpc,mpc8,asf,voc,dsf";

// The most any one allocation of the libraries may take: a damaged header must not make
// them ask for gigabytes.
constexpr size_t maxAllocationBytes = 256 * 1024 * 1024;

// The user sees the tool's one line saying what went wrong, not the libraries' own ("CRC
// mismatch!").
void dropMessage (void*, int, const char*, va_list)
{
}

int refuseOtherInputs (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

/** Every audio decoder's name: the stream information that the opening gathers decodes no
    picture or video stream (an MP3's cover, an MP4's film). */
const std::string& listAudioDecoders()
{
    static const auto names = []
    {
        std::string list;
        void* iterator = nullptr;

        while (const auto* codec = av_codec_iterate (&iterator))
            if (codec->type == AVMEDIA_TYPE_AUDIO && av_codec_is_decoder (codec) != 0)
                list.append (list.empty() ? "" : ",").append (codec->name);

        return list;
    }();

    return names;
}

juce::String describeFormat (const AVInputFormat& format)
{
    return format.long_name != nullptr ? juce::String (format.long_name) + " (" + format.name + ")" : juce::String (format.name);
}

/** The decoder of the best audio stream, or why there is none. */
juce::String openDecoder (OpenedAudioStream& opened, const juce::String& name)
{
    auto& format = *opened.format;
    const auto index = av_find_best_stream (&format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);

    for (unsigned i = 0; i < format.nb_streams; ++i)
        opened.audioStreams += format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : 0;

    if (index < 0)
        return "no audio in " + name;

    const auto* parameters = format.streams[index]->codecpar;
    const auto* codec = avcodec_find_decoder (parameters->codec_id);

    if (codec == nullptr)
        return "cannot read " + name + ": its audio is in a format FFmpeg does not decode"
             + (parameters->codec_id != AV_CODEC_ID_NONE ? " (" + juce::String (avcodec_get_name (parameters->codec_id)) + ")" : juce::String());

    if (parameters->ch_layout.nb_channels > MonoMixer::maxChannels)
        return describeUnmixedChannels (name, parameters->ch_layout.nb_channels);

    opened.stream = format.streams[index];
    opened.chained = juce::String (format.iformat->name) == "ogg";

    // Only the stream decoded is read.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        format.streams[i]->discard = (int) i == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    opened.decoder.reset (avcodec_alloc_context3 (codec));

    if (opened.decoder == nullptr || avcodec_parameters_to_context (opened.decoder.get(), parameters) < 0)
        return "not enough memory to read " + name;

    // A frame whose checksum fails is dropped, never decoded as noise.
    opened.decoder->err_recognition = AV_EF_CRCCHECK | AV_EF_EXPLODE;
    opened.decoder->pkt_timebase = opened.stream->time_base;

    if (avcodec_open2 (opened.decoder.get(), codec, nullptr) < 0)
    {
        opened.decoder.reset();
        return name + " is damaged: its " + juce::String (codec->long_name != nullptr ? codec->long_name : codec->name)
             + " stream cannot be decoded";
    }

    return {};
}
} // namespace

void configureLibraries()
{
    static const auto configured = []
    {
        av_log_set_callback (dropMessage);
        av_max_alloc (maxAllocationBytes);
        return true;
    }();

    (void) configured;
}

OpenedAudioStream openAudioStream (AVIOContext& io, const juce::String& name)
{
    configureLibraries();
    OpenedAudioStream opened;
    const AVInputFormat* probed = nullptr;

    if (av_probe_input_buffer2 (&io, &probed, nullptr, nullptr, 0, 0) < 0 || probed == nullptr)
    {
        opened.problem = "cannot read " + name + ": not an audio file in a format the tool reads";
        return opened;
    }

    if (av_match_list (probed->name, audioDemuxers, ',') == 0)
    {
        opened.problem = "cannot read " + name + ": it is " + describeFormat (*probed) + ", not an audio format the tool reads";
        return opened;
    }

    auto* context = avformat_alloc_context();

    if (context == nullptr)
    {
        opened.problem = "not enough memory to read " + name;
        return opened;
    }

    context->pb = &io;
    context->io_open = refuseOtherInputs;
    context->format_whitelist = av_strdup (audioDemuxers);
    context->codec_whitelist = av_strdup (listAudioDecoders().c_str());
    AVDictionary* options = nullptr;
    av_dict_set (&options, "enable_drefs", "0", 0);

    // On failure the context is freed by the call.
    const auto result = avformat_open_input (&context, nullptr, probed, &options);
    av_dict_free (&options);

    if (result < 0)
    {
        opened.problem = result == AVERROR (ENOMEM) ? "not enough memory to read " + name
                                                    : name + " is damaged: its " + describeFormat (*probed) + " header cannot be read";
        return opened;
    }

    opened.format.reset (context);

    // The stream parameters some demuxers leave to the decoder (a FLAC's rate and channels).
    if (const auto found = avformat_find_stream_info (context, nullptr); found < 0)
        opened.problem = found == AVERROR (ENOMEM) ? "not enough memory to read " + name
                                                   : name + " is damaged: its " + describeFormat (*probed) + " streams cannot be read";
    else
        opened.problem = openDecoder (opened, name);

    if (opened.problem.isNotEmpty())
        opened.format.reset();

    return opened;
}
