#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the pitch model asks of the document's controller (ARA or not). Requests are
    fire-and-forget: the controller queues an analysis or drops the request, and later
    stores what it found in the model. Called on the message thread.
*/
class PitchModelDocControllerCallbacks
{
public:
    virtual ~PitchModelDocControllerCallbacks() = default;

    virtual void analyzeTrackNotes (const juce::String& group) = 0;
    virtual void analyzeRegionNotes (const juce::String& group, const juce::String& source) = 0;
    virtual void analyzeTrackSpectrogram (const juce::String& group) = 0;
    virtual void analyzeRegionSpectrogram (const juce::String& group, const juce::String& source) = 0;

    /** The layer keys ("group|source") of the group's current regions or clips. */
    virtual std::vector<juce::String> getRegionKeys (const juce::String& group) = 0;

    /** True while a note analysis of the group runs (queued ones do not count). */
    virtual bool isAnalyzingNotes (const juce::String& group) = 0;
};
