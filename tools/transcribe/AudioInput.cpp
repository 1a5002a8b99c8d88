#include "AudioInput.h"

#include "InputReading.h"
#include "InputWarnings.h"

#include <cmath>
#include <vector>

namespace
{
juce::String describeTooLong (const juce::String& name)
{
    return name + " holds more than " + juce::String (longestInputSeconds / 3600.0) + " hours of audio, the longest the tool analyses";
}

/** Uncompressed samples fill the file at a known rate: one whose size holds more than the
    longest input is refused before a byte of them is read. */
bool holdsMoreThanTheLongest (const InputReading& reading)
{
    const auto& parameters = *reading.getStream().stream->codecpar;
    const auto bits = av_get_exact_bits_per_sample (parameters.codec_id);
    const auto bytesPerSecond = (double) bits * parameters.ch_layout.nb_channels * parameters.sample_rate / 8.0;

    return bits > 0 && bytesPerSecond > 0.0 && (double) reading.getBytesAfterHeader() / bytesPerSecond > longestInputSeconds;
}

/** The length the header claims, when it claims one: FFmpeg's length of the stream unless
    it only estimated one from the bit rate, else a plain WAV's data size. */
std::optional<double> findClaimedSeconds (const InputReading& reading)
{
    const auto& opened = reading.getStream();
    const auto& parameters = *opened.stream->codecpar;

    if (opened.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE && opened.stream->duration != AV_NOPTS_VALUE
        && opened.stream->duration > 0)
        return (double) opened.stream->duration * av_q2d (opened.stream->time_base);

    if (const auto bytes = reading.getWaveDataBytes(); bytes.has_value() && parameters.block_align > 0 && parameters.sample_rate > 0)
        return (double) (*bytes / parameters.block_align) / parameters.sample_rate;

    return std::nullopt;
}
} // namespace

AudioInput scanAudioInput (InputBytes& bytes, const juce::String& name, const SampleSink& keep)
{
    AudioInput input;
    InputReading reading (bytes, name);
    auto* audio = reading.getAudio();

    if (audio == nullptr)
    {
        input.problem = reading.getProblem();
        return input;
    }

    if (holdsMoreThanTheLongest (reading))
    {
        input.problem = describeTooLong (name);
        return input;
    }

    std::vector<float> scratch (1 << 16);

    for (int got; (got = audio->read (scratch.data(), (int) scratch.size())) > 0;)
    {
        if (const auto problem = keep (scratch.data(), got); problem.isNotEmpty())
        {
            input.problem = "cannot analyse " + name + ": " + problem;
            return input;
        }

        input.samples += got;
    }

    const auto report = audio->getReport();

    if (report.problem.isNotEmpty())
    {
        input.problem = report.problem;
        return input;
    }

    input.sampleRate = audio->getRate().value_or (0);

    if (input.samples == 0 || input.sampleRate == 0)
    {
        input.problem = "no audio in " + name;
        return input;
    }

    // The analysis takes only more than half a second (compared as it does).
    if (! ((double) input.samples > std::trunc (input.sampleRate * 0.5)))
    {
        input.problem = name + " is too short to analyse: " + juce::String ((double) input.samples / input.sampleRate, 2)
                      + " s of audio, more than 0.5 s is needed";
        return input;
    }

    const auto& opened = reading.getStream();
    InputFacts facts;
    facts.audioStreams = opened.audioStreams;
    facts.streamIndex = opened.stream->index;
    facts.chained = opened.chained;
    facts.claimedSeconds = findClaimedSeconds (reading);
    facts.laterDataChunk = reading.getLaterDataChunk();
    facts.heldSeconds = (double) input.samples / input.sampleRate;
    input.warnings = describeWarnings (report, facts, name);
    return input;
}
