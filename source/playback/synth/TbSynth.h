#pragma once

#include "playback/synth/InstrumentTable.h"
#include "playback/synth/SynthBase.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** The sampler synth: 24 sampler voices and the sounds of one instrument. */
class TbSynth final : public SynthBase
{
public:
    static constexpr int numVoices = 24;

    /** keyboardState may be null; formatManager reads the embedded samples and is not owned. */
    TbSynth (juce::MidiKeyboardState* keyboardState, juce::AudioFormatManager* formatManager);

    /** Replaces the synth's sounds with the instrument's, unless it already has that
        instrument. Entries that cannot be read are logged and stay silent. Always true.
        Message thread or a prepare call; never the audio thread.
    */
    bool loadInstrument (const juce::String& name, const InstrumentTable& table);

    /** The name of the loaded instrument; empty before the first load. */
    juce::String getInstrumentName() const;

private:
    juce::AudioFormatManager* const formatManager;
    juce::String instrumentName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TbSynth)
};
