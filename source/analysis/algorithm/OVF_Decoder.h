#pragma once

#include "analysis/algorithm/APitchActivationsToNotes.h"

#include <juce_core/juce_core.h>

/** The note model's decoder: a note starts where the onset activation exceeds the onset
    threshold, lasts while the note activation of its row stays above the frame threshold,
    is cut or merged at the next onset of its row, and gets the mean velocity around its start.

    Non-finite activations read as 0 (silence), apart from the model's "no result" mark:
    a NaN in the first onset value gives no notes at all.
*/
class OVF_Decoder : public APitchActivationsToNotes
{
public:
    /** A minPitch or maxPitch of -1 becomes the model's lowest or highest pitch. */
    OVF_Decoder (std::int32_t hopSize, float sampleRate, const DecoderParameters& parameters);

    std::int32_t getNumFrames() const override;

    /** Holds the three matrices, or none when one is missing or their shapes differ:
        records restored from saved state may hold only some of them, and decoding then
        yields an empty list instead of failing.
    */
    void setActivations (const AAudioToPitch::ActivationMap& activations) override;

    /** Does nothing: the decoder keeps no state between decodes. */
    void reset() override;

    DecoderParameters& getParameters() override;

    /** Any thread, one at a time; allocates (not for the audio thread). */
    std::shared_ptr<NoteEventList> decode() override;

private:
    std::int32_t hopSize;
    float sampleRate;
    DecoderParameters parameters;
    std::shared_ptr<const Block2d<float>> onset, note, velocity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVF_Decoder)
};
