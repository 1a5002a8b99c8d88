#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <cstdint>
#include <memory>
#include <string>

struct PitchProfile;

/** The analysis algorithm an analysis task holds: loads a note model and turns one
    range of a source into one analysis result.

    An algorithm belongs to one task; its operations run on that task's worker thread,
    except cancel.
*/
class ZernoProcessingAlgorithm
{
public:
    virtual ~ZernoProcessingAlgorithm() = default;

    virtual const std::string& getName() const = 0;
    virtual const std::string& getIdentifier() const = 0;

    /** Loads the model the algorithm name selects; false when it could not be loaded. */
    virtual bool loadModel (std::string algorithmName) = 0;

    /** Analyses count samples of the callbacks' current source from start on, at the
        given rate and channel count. Always returns a result; one without matrices and
        notes when nothing could be analysed.
    */
    virtual std::shared_ptr<AAudioToPitch::OutputResults> process (ZernoAnalysisCallbacks& callbacks,
                                                                   std::int64_t start, std::int64_t count,
                                                                   double sampleRate, std::int32_t channels,
                                                                   const PitchProfile* profile, bool tuning) = 0;

    /** Any thread, while process may run on the worker: the task was cancelled, after its
        flag was set. Stops a model run in progress at once; process skips its later stages
        when the callbacks report the cancel.
    */
    virtual void cancel() = 0;
};
