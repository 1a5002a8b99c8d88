/*
 * Checks what OVF_PitchProcessor reports about the model's framing through its AAudioToPitch
 * interface. It also checks that processByName runs the embedded general model and gives the same
 * notes as running and decoding the model directly, moved 0.048 s earlier. The second test builds
 * that reference by hand from OnnxModelRunner and OVF_Decoder, so it holds only while both produce
 * the same output for the same samples.
 */
#include "analysis/algorithm/OVF_PitchProcessor.h"

#include "analysis/algorithm/APitchActivationsToNotes.h"
#include "analysis/algorithm/OVF_Decoder.h"
#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (OVF_PitchProcessor, DescribesTheModelFraming)
{
    const OVF_PitchProcessor processor;
    const AAudioToPitch& model = processor;

    // 768 samples of latency at 16000 Hz, and frames of 384 / 16000 = 0.024 s.
    EXPECT_EQ (model.getLatencySamples(), 768);
    EXPECT_EQ (model.getSampleRate(), 16000.0);
    EXPECT_EQ (model.getNumCells (44), 44 * 88);
    EXPECT_EQ (model.getNumPitches(), 88);
    EXPECT_EQ (model.getHopSize(), 384);
    EXPECT_EQ (model.getMinFrequency(), 27.5);
    EXPECT_DOUBLE_EQ (model.getFrameDuration(), 0.024);
    EXPECT_FALSE (model.hasOption9());

    // A bin b with r rows per semitone is at 27.5 × 2^(b / 12r) Hz. Bin 48 with one row is four
    // octaves up, at 440 Hz. Bin 144 with three rows is the same 48 semitones. Bin 87 is 27.5 ×
    // 2^(87/12) ≈ 4186 Hz.
    EXPECT_DOUBLE_EQ (model.binToFrequency (1, 0), 27.5);
    EXPECT_NEAR (model.binToFrequency (1, 48), 440.0, 1.0e-9);   // A4, MIDI 69
    EXPECT_NEAR (model.binToFrequency (3, 144), 440.0, 1.0e-9);  // three rows per semitone
    EXPECT_NEAR (model.binToFrequency (1, 87), 4186.009, 1.0e-3); // C8, MIDI 108

    const auto decoder = model.createDecoder();
    ASSERT_NE (decoder, nullptr);
    EXPECT_EQ (decoder->getNumFrames(), 0);
    EXPECT_EQ (decoder->getParameters().onsetThreshold, 0.1f);
    EXPECT_EQ (decoder->getParameters().reserved6, 120.0f);
    // Each call makes a new decoder, so two calls never return the same pointer.
    EXPECT_NE (decoder, model.createDecoder());
}

TEST (OVF_PitchProcessor, ProcessByNameRunsTheEmbeddedModelAndMovesNotesEarlier)
{
    ASSERT_FALSE (getEmbeddedModel (getEmbeddedModelName ("general")).empty()) << "the note models are part of the build";

    // Half a second of silence, then A4: its note starts well after the 0.048 s it moves by.
    std::vector<float> samples (16000 * 2, 0.0f);

    for (size_t i = 8000; i < samples.size(); ++i)
        samples[i] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * (double) i / 16000.0);

    const OVF_PitchProcessor processor;
    AAudioToPitch::OutputResults results;
    results.threshold = 0.5f;
    // The reference decoder below sets reserved6 to the same 7. The 0.5 threshold passed in is
    // replaced by the decoder's 0.1.
    ASSERT_TRUE (processor.processByName (samples.data(), (std::int32_t) samples.size(), 7.0f, "general", results));

    EXPECT_EQ (results.activations.size(), 3u);
    EXPECT_EQ (results.threshold, 0.1f);
    ASSERT_NE (results.notes, nullptr);

    // The same model run and decoding, without the move.
    OnnxModelRunner runner;
    ASSERT_TRUE (loadEmbeddedModel ("general", runner));
    AAudioToPitch::OutputResults unmoved;
    ASSERT_TRUE (runner.run (samples.data(), (int) samples.size(), unmoved));
    DecoderParameters parameters;
    parameters.reserved6 = 7.0f;
    OVF_Decoder decoder (384, 16000.0f, parameters);
    decoder.setActivations (unmoved.activations);
    const auto expected = decoder.decode();

    const auto& notes = results.notes->byStart;
    ASSERT_FALSE (notes.empty()) << "the model found no note in a tone of 1.5 s";
    ASSERT_EQ (notes.size(), expected->byStart.size());
    // A4 is MIDI 69. A start after 0.3 s places it near the tone's start at 0.5 s, not at the
    // start of the clip.
    EXPECT_TRUE (std::any_of (notes.begin(), notes.end(), [] (const auto& n) { return n->pitch == 69 && n->startTime > 0.3f; }));

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& original = *expected->byStart[i];
        EXPECT_EQ (notes[i]->pitch, original.pitch) << i;
        // Every note is moved back by 0.048 s and stops at 0, the same move moveNotesEarlier
        // makes.
        EXPECT_FLOAT_EQ (notes[i]->startTime, std::max (0.0f, original.startTime - 0.048f)) << i;
        EXPECT_FLOAT_EQ (notes[i]->endTime, std::max (0.0f, original.endTime - 0.048f)) << i;
    }
}
