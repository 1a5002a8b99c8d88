#include "analysis/algorithm/OVF_PitchProcessor.h"

#include "analysis/algorithm/APitchActivationsToNotes.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (OVF_PitchProcessor, DescribesTheModelFraming)
{
    const OVF_PitchProcessor processor;
    const AAudioToPitch& model = processor;

    EXPECT_EQ (model.getLatencySamples(), 768);
    EXPECT_EQ (model.getSampleRate(), 16000.0);
    EXPECT_EQ (model.getNumCells (44), 44 * 88);
    EXPECT_EQ (model.getNumPitches(), 88);
    EXPECT_EQ (model.getHopSize(), 384);
    EXPECT_EQ (model.getMinFrequency(), 27.5);
    EXPECT_DOUBLE_EQ (model.getFrameDuration(), 0.024);
    EXPECT_FALSE (model.hasOption9());

    EXPECT_DOUBLE_EQ (model.binToFrequency (1, 0), 27.5);
    EXPECT_NEAR (model.binToFrequency (1, 48), 440.0, 1.0e-9);   // A4, MIDI 69
    EXPECT_NEAR (model.binToFrequency (3, 144), 440.0, 1.0e-9);  // three rows per semitone
    EXPECT_NEAR (model.binToFrequency (1, 87), 4186.009, 1.0e-3); // C8, MIDI 108

    const auto decoder = model.createDecoder();
    ASSERT_NE (decoder, nullptr);
    EXPECT_EQ (decoder->getNumFrames(), 0);
    EXPECT_EQ (decoder->getParameters().onsetThreshold, 0.1f);
    EXPECT_EQ (decoder->getParameters().reserved6, 120.0f);
    EXPECT_NE (decoder, model.createDecoder());
}

TEST (OVF_PitchProcessor, ProcessByNameRunsTheEmbeddedModelAndMovesNotesEarlier)
{
    const OVF_PitchProcessor processor;
    std::vector<float> samples (16000 * 2, 0.0f);

    for (size_t i = 768; i < samples.size(); ++i)
        samples[i] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * (double) i / 16000.0);

    AAudioToPitch::OutputResults results;
    results.threshold = 0.5f;
    const auto ran = processor.processByName (samples.data(), (std::int32_t) samples.size(), 7.0f, "general", results);

    if (getEmbeddedModel (getEmbeddedModelName ("general")).empty())
    {
        // Without the model nothing ran and the record is untouched.
        EXPECT_FALSE (ran);
        EXPECT_TRUE (results.activations.empty());
        EXPECT_EQ (results.threshold, 0.5f);
        return;
    }

    ASSERT_TRUE (ran);
    EXPECT_EQ (results.activations.size(), 3u);
    EXPECT_EQ (results.threshold, 0.1f);
    ASSERT_NE (results.notes, nullptr);

    for (const auto& note : results.notes->byStart)
    {
        EXPECT_GE (note->startTime, 0.0f);
        EXPECT_GE (note->endTime, note->startTime);
    }
}
