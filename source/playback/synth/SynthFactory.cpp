/*
 * Builds a sampler synth for an instrument name, loaded from that name's table; gives null while
 * no format manager is set.
 */
#include "playback/synth/SynthFactory.h"

std::unique_ptr<TbSynth> SynthFactory::createSynth (const juce::String& instrumentName,
                                                    juce::MidiKeyboardState* keyboardState) const
{
    if (formatManager == nullptr)
        return {};

    auto synth = std::make_unique<TbSynth> (keyboardState, formatManager);
    synth->loadInstrument (instrumentName, getInstrumentTable (instrumentName));
    return synth;
}
