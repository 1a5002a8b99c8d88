#pragma once

#include "analysis/notes/AAudioToPitch.h"

#include <juce_core/juce_core.h>

#include <memory>

/** True when a note task's result holds an analysis to store: activation matrices and a
    note list. Audio too short to analyse, a model that did not load or run and a failed
    read all give results without matrices (the failures with one "ERROR" log line); a
    collector skips them, so that nothing is stored over an earlier analysis. A silent
    source gives a storable result without notes.
    Any thread; reads the record only.
*/
inline bool isStorableNoteResult (const std::shared_ptr<AAudioToPitch::OutputResults>& result)
{
    return result != nullptr && ! result->activations.empty() && result->notes != nullptr;
}

/** Logs one line saying that the source was silence, when the result says so: without
    it a clip with no notes looks like a failed analysis. Worker thread.
*/
void logWhenSilent (const std::shared_ptr<AAudioToPitch::OutputResults>& result, const juce::String& sourceName);
