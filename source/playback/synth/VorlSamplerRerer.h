#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** One sample of an instrument, converted to float once and shared by reference count
    between every synthesiser that plays it (see SampleRererCache).
    Immutable after construction, so voices on any thread may read it.
*/
class VorlSamplerRerer final : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VorlSamplerRerer>;

    /** Keeps at most 10 seconds of the reader's audio (one or two channels).
        A reader without a sample rate or without samples gives a sound without data.
        Message thread or a prepare call; reads the whole sample, so never the audio thread.
    */
    VorlSamplerRerer (const juce::String& name,
                      juce::AudioFormatReader& source,
                      const juce::BigInteger& notes,
                      int rootNote,
                      double attackSeconds,
                      double releaseSeconds);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    const juce::String& getName() const noexcept { return name; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getRootNote() const noexcept { return rootNote; }
    const juce::ADSR::Parameters& getEnvelopeParameters() const noexcept { return envelopeParameters; }

    /** Frames of audio kept; the data holds 4 more silent frames for interpolation. */
    int getLength() const noexcept { return length; }

    /** The sample's audio, or null for a sound without data. */
    const juce::AudioBuffer<float>* getAudioData() const noexcept { return data.get(); }

    static constexpr double maxSampleSeconds = 10.0;

private:
    const juce::String name;
    const double sourceSampleRate;
    const juce::BigInteger notes;
    int length = 0;
    const int rootNote;
    juce::ADSR::Parameters envelopeParameters { 0.0f, 0.0f, 1.0f, 0.1f };
    std::shared_ptr<juce::AudioBuffer<float>> data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlSamplerRerer)
};
