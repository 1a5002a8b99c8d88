#pragma once

#include "analysis/spectrogram/SpectrogramBase.h"
#include "platform/ConstantQTransform.h"

/** The constant-Q spectrogram of one region or clip, drawn as one image of 792 rows
    (9 per semitone, MIDI 108 at the top down to 21) and one column per hop.

    Computed once on a spectrogram task's worker thread on a layer no other thread sees
    yet; afterwards only read on the message thread. Only the image and the row table
    are kept: the analysis data is released as soon as the image is drawn.
*/
class SpectrogramGaborator : public SpectrogramBase
{
public:
    SpectrogramGaborator (juce::String layerKey, int32_t layerColour);

    /** Copies the drawn layer (sharing its image) with its source range starting at 0. */
    SpectrogramGaborator (const SpectrogramGaborator&);

    /** Analyses mono samples and draws the image. Returns false, drawing nothing, when
        the audio is shorter than one column. */
    bool compute (const float* samples, int64_t count, double sampleRate, int32_t bandsPerOctave,
                  int32_t hop, double referenceHz, float shiftSemitones, int32_t layerColour);

    void setColour (int32_t newColour) override;

    int32_t getNumRows() const override { return rowCount; }
    int32_t getBinsPerSemitone() const override { return bandsPerOctave / 12; }
    int32_t timeToColumn (double seconds) const override;
    double getColumnDuration() const override { return hop / sampleRate; }

    /** The band range drawn: bands 268 to 1059 of 108 per octave at 48 kHz span MIDI 108 to 21. */
    static constexpr int firstDrawnBand = 268;
    static constexpr int endDrawnBand = 1060;

private:
    void reset();
    bool drawBands (const float* samples, int firstBand, int endBand);

    int64_t sampleCount = 0;
    double sampleRate = 44100.0;
    std::shared_ptr<const ConstantQTransform> analyzer;
    int32_t hop = 1024;
    int32_t bandsPerOctave = 12;
    int32_t rowCount = 96;
    double referenceHz = 440.0;
    double tuningShift = 0.0;
    double secondsPerColumn = 0.0;
    int32_t lastBandPitch = 0;
    int32_t bandsSharingLastPitch = 0;
};
