#pragma once

#include "playback/synth/TbSynth.h"

#include <memory>

/** Makes sampler synths on the audio-format manager of the global state that owns it. */
class SynthFactory
{
public:
    SynthFactory() = default;

    /** The owner registers the basic formats in the manager before handing it over.
        Message thread.
    */
    void setFormatManager (juce::AudioFormatManager* manager) noexcept { formatManager = manager; }
    juce::AudioFormatManager* getFormatManager() const noexcept { return formatManager; }

    /** A new synth loaded with the named instrument, playing the given on-screen keyboard
        (or none); null when the factory has no format manager. Not real-time safe.
    */
    std::unique_ptr<TbSynth> createSynth (const juce::String& instrumentName,
                                          juce::MidiKeyboardState* keyboardState = nullptr) const;

private:
    juce::AudioFormatManager* formatManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthFactory)
};
