/*
 * Copies up to ten seconds of a reader's audio, at most two channels, into a float buffer padded
 * with silent guard frames. The note set given at construction answers the synthesiser's note
 * queries, and every channel is accepted.
 */
#include "playback/synth/VorlSamplerRerer.h"

namespace
{
// Silent frames after the kept audio, so interpolation may read one frame past the end.
constexpr int guardFrames = 4;
} // namespace

VorlSamplerRerer::VorlSamplerRerer (const juce::String& soundName,
                                    juce::AudioFormatReader& source,
                                    const juce::BigInteger& notesToPlay,
                                    int root,
                                    double attackSeconds,
                                    double releaseSeconds)
    : name (soundName),
      sourceSampleRate (source.sampleRate),
      notes (notesToPlay),
      rootNote (root)
{
    // Returning here leaves length 0 and no data, which the voices treat as nothing to play.
    if (sourceSampleRate <= 0.0 || source.lengthInSamples <= 0 || source.numChannels == 0)
        return;

    // For example, a 48 kHz reader is capped at 480000 frames.
    length = (int) std::min ((juce::int64) (sourceSampleRate * maxSampleSeconds), source.lengthInSamples);

    const auto channels = (int) juce::jmin (2u, source.numChannels);
    data = std::make_shared<juce::AudioBuffer<float>> (channels, length + guardFrames);
    data->clear();
    source.read (data.get(), 0, length, 0, true, true);

    envelopeParameters.attack = (float) attackSeconds;
    envelopeParameters.release = (float) releaseSeconds;
}

bool VorlSamplerRerer::appliesToNote (int midiNoteNumber)
{
    return notes[midiNoteNumber];
}

bool VorlSamplerRerer::appliesToChannel (int)
{
    return true;
}
