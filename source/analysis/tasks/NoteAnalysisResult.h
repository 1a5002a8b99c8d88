#pragma once

#include "analysis/notes/AAudioToPitch.h"

#include <memory>

/** True when a note task's result holds an analysis to store: activation matrices and a
    note list. Audio too short to analyse, a model that did not load or run and a failed
    read all give results without matrices (the failures with one "ERROR" log line); a
    collector skips them, so that nothing is stored over an earlier analysis.
    Any thread; reads the record only.
*/
inline bool isStorableNoteResult (const std::shared_ptr<AAudioToPitch::OutputResults>& result)
{
    return result != nullptr && ! result->activations.empty() && result->notes != nullptr;
}
