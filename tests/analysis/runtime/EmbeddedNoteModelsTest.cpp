#include "analysis/algorithm/OVF_Decoder.h"
#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "support/TestPaths.h"
#include "support/analysis/MeasuredScore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testsupport::ScoredNote;
using testsupport::onsetF1;

namespace
{
/** A clip beside this test: 16 kHz mono samples, the notes that start in it, and the onset
    F1 the embedded model measured on it when the clip was cut, with the margin CI allows. */
struct MeasuredClip
{
    std::vector<float> samples;
    std::vector<ScoredNote> notes;
    testsupport::MeasuredScore score;
};

MeasuredClip loadClip (const juce::String& name)
{
    const auto folder = testsupport::sourceDirectory().getChildFile ("tests/analysis/clips");
    MeasuredClip clip;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (folder.getChildFile (name + ".wav").createInputStream().release(), true));

    if (reader == nullptr || reader->sampleRate != 16000.0 || reader->numChannels != 1)
        return clip;

    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    clip.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());

    juce::StringArray lines;
    lines.addLines (folder.getChildFile (name + ".notes.csv").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, ",", "");
        if (fields.size() == 3)
            clip.notes.push_back ({ fields[0].getDoubleValue(), fields[2].getIntValue() });
    }

    clip.score = testsupport::readMeasuredScore (folder.getChildFile (name + ".score.csv"));
    return clip;
}

/** What the analysis does before the model: 768 leading zeros, peak normalised to 1/1.05. */
std::vector<float> modelInput (const std::vector<float>& samples)
{
    std::vector<float> buffer (768, 0.0f);
    buffer.insert (buffer.end(), samples.begin(), samples.end());

    float peak = 0.0f;
    for (auto s : buffer)
        peak = std::max (peak, std::abs (s));

    if (peak > 0.0f)
        for (auto& s : buffer)
            s *= static_cast<float> (0.9523809523809523 / peak);

    return buffer;
}
} // namespace

// Each embedded model, loaded the way an analysis loads it, produces 88 rows and one frame
// per 384 samples, and transcribes a few seconds of a sound set it never trained on (its
// profile's default sensitivity applied, as the plug-in shows notes) about as well as it
// did when the clip was cut: the clip is the start of its first test clip, not one
// chosen by its score, so the bound is that measured score minus a stated margin.
TEST (EmbeddedNoteModels, LoadRunAndTranscribeAClip)
{
    struct Case
    {
        const char* name;
        float sensitivity;
    };

    for (const auto& c : { Case { "grand piano", 0.65f }, Case { "guitar dist", 0.3f }, Case { "general", 0.6f } })
    {
        SCOPED_TRACE (c.name);
        const auto clip = loadClip (c.name);
        ASSERT_GT (clip.samples.size(), 16000u);
        ASSERT_FALSE (clip.notes.empty());
        ASSERT_TRUE (clip.score.isValid()) << "no score beside the clip";

        OnnxModelRunner runner;
        ASSERT_TRUE (loadEmbeddedModel (c.name, runner));

        const auto input = modelInput (clip.samples);
        const auto n = static_cast<int> (input.size());
        const auto frames = (n + 383) / 384;

        AAudioToPitch::OutputResults results;
        runner.prepareResultBlocks (n, results);
        EXPECT_EQ (runner.runChunk (input.data(), n, results, 0), frames);

        ASSERT_TRUE (runner.run (input.data(), n, results));
        for (const auto* output : { "onset", "velocity", "note" })
        {
            SCOPED_TRACE (output);
            ASSERT_EQ (results.activations.count (output), 1u);
            const auto& matrix = *results.activations.at (output);
            EXPECT_EQ (matrix.rows, 88);
            EXPECT_EQ (matrix.cols, frames);
            for (auto v : matrix.data)
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << v;
        }

        OVF_Decoder decoder (384, 16000.0f, DecoderParameters {});
        decoder.setActivations (results.activations);
        const auto decoded = decoder.decode();

        std::vector<ScoredNote> shown;
        for (const auto& note : decoded->byStart)
            if (note->strength >= c.sensitivity)
                shown.push_back ({ std::max (0.0, note->startTime - 0.048), note->pitch });

        EXPECT_GE (onsetF1 (clip.notes, shown), clip.score.bound())
            << shown.size() << " notes shown, " << clip.notes.size() << " known";
    }
}
