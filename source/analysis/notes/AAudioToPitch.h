#pragma once

#include "analysis/notes/Block2d.h"
#include "analysis/notes/NoteEventList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class APitchActivationsToNotes;

/** A note model's audio-to-pitch processor: the description of its framing, and the
    record of one analysis result.
*/
class AAudioToPitch
{
public:
    /** The model's activation matrices by output name ("onset", "velocity", "note"). */
    using ActivationMap = std::map<std::string, std::shared_ptr<Block2d<float>>>;

    /** One analysis result, which after collection is the layer record of one region or
        captured clip. Held by shared pointer; the producing task, the pitch model, the note
        layer and the state writers may hold it at once. Matrices are shared between
        records of the same analysis and only read once filled; the note lists are each
        record's own. Changed on the message thread once it is stored in the pitch model.
    */
    struct OutputResults
    {
        ActivationMap activations;

        /** The notes shown: decoded notes that pass threshold and lie in the window. */
        std::shared_ptr<NoteEventList> notes;

        /** The notes the sensitivity filter holds back; created by the first filtering. */
        std::shared_ptr<NoteEventList> parkedNotes;

        float threshold = 0.1f;     // strength threshold last applied by the filter
        double playbackStart = 0.0; // region on the song timeline, seconds
        double playbackEnd = 0.0;
        double sourceStart = 0.0;   // region within its source audio, seconds
        double sourceEnd = 0.0;
        float referenceHz = 0.0f;   // estimated A4; 0 when no estimate ran
        std::int32_t centsOffset = 0; // tuning deviation corrected before the model ran
        std::int32_t colour = -1;   // ARGB; -1 means none set

        /** The source's peak was at or below the silence level, so no model ran and there
            are no notes. Not stored: a restored clip is not analysed again. */
        bool silent = false;

        /** Whether the note lies within the window on the song timeline; touching it is
            not enough. */
        bool liesInWindow (const NoteEvent& e) const noexcept
        {
            const auto offset = (float) (playbackStart - sourceStart);
            return (double) (offset + e.endTime) > playbackStart && (double) (offset + e.startTime) < playbackEnd;
        }

        /** Whether the filters show the note: within the window and not below the threshold. */
        bool showsNote (const NoteEvent& e) const noexcept
        {
            return liesInWindow (e) && ! (e.strength < threshold);
        }
    };

    virtual ~AAudioToPitch() = default;

    /** Leading zero samples put in front of the audio at the model rate. */
    virtual std::int32_t getLatencySamples() const = 0;

    /** The model's sample rate in Hz. */
    virtual double getSampleRate() const = 0;

    /** Cells of an activation matrix of this many frames. */
    virtual std::int32_t getNumCells (std::int32_t frames) const = 0;

    /** Pitch rows of an activation matrix. */
    virtual std::int32_t getNumPitches() const = 0;

    /** Model-rate samples per frame. */
    virtual std::int32_t getHopSize() const = 0;

    /** Frequency of row 0 in Hz. */
    virtual double getMinFrequency() const = 0;

    /** Frequency of row i of a grid with binsPerSemitone rows per semitone. */
    virtual double binToFrequency (std::int32_t binsPerSemitone, std::int32_t row) const = 0;

    /** Seconds per frame. */
    virtual double getFrameDuration() const = 0;

    /** Picks one of the note editor's two ways of drawing activations. */
    virtual bool hasOption9() const = 0;

    /** A new decoder with this model's framing and the default parameters. */
    virtual std::shared_ptr<APitchActivationsToNotes> createDecoder() const = 0;

    /** Loads the model the algorithm name selects into a temporary runner, runs it over
        the samples and decodes the notes with the given value as the decoder's
        reserved6, moved earlier by the latency. True when the model loaded and ran.
        Analysis worker thread; allocates and loads a model.
    */
    virtual bool processByName (const float* samples, std::int32_t count, float value,
                                const std::string& algorithmName, OutputResults& results) const = 0;
};
