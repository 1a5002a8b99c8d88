#include "playback/synth/TbSynth.h"

#include "playback/synth/SampleRererCache.h"
#include "playback/synth/VorlSamplerVoice.h"
#include "plugin/logging/Logging.h"

TbSynth::TbSynth (juce::MidiKeyboardState* keyboard, juce::AudioFormatManager* manager)
    : SynthBase (keyboard),
      formatManager (manager)
{
    for (int i = 0; i < numVoices; ++i)
        synthesiser.addVoice (new VorlSamplerVoice());
}

bool TbSynth::loadInstrument (const juce::String& name, const InstrumentTable& table)
{
    if (name == getInstrumentName())
        return true;

    // Samples are read before the synthesiser's lock is taken, so the audio thread
    // waits only for the swap of the sound list, never for a sample being decoded.
    juce::ReferenceCountedArray<VorlSamplerRerer> sounds;

    for (const auto& entry : table)
    {
        if (auto sound = SampleRererCache::getOrCreate (entry, formatManager))
            sounds.add (sound);
        else
            logLine ("ERROR: Failed to load audio sample: " + (entry.isFileEntry() ? entry.getFilePath() : juce::String ("bin_resource")));
    }

    const juce::ScopedLock lock (synthesiser.getLock());
    instrumentName = name;
    synthesiser.clearSounds();

    for (auto* sound : sounds)
        synthesiser.addSound (sound);

    return true;
}

juce::String TbSynth::getInstrumentName() const
{
    const juce::ScopedLock lock (synthesiser.getLock());
    return instrumentName;
}
