#include "playback/synth/SynthBase.h"

namespace
{
// Room for a dense block of MIDI, so steady playback never grows the buffer.
constexpr size_t midiBytesReserved = 16384;
} // namespace

SynthBase::SynthBase (juce::MidiKeyboardState* keyboard)
    : keyboardState (keyboard)
{
}

void SynthBase::prepareToPlay (int, double sampleRate)
{
    collector.reset (sampleRate);
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    blockMidi.ensureSize (midiBytesReserved);
}

void SynthBase::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    jassert (info.startSample == 0);
    info.clearActiveBufferRegion();

    if (info.numSamples <= 0)
        return;

    blockMidi.clear();
    collector.removeNextBlockOfMessages (blockMidi, info.numSamples);

    if (keyboardState != nullptr)
        keyboardState->processNextMidiBuffer (blockMidi, 0, info.numSamples, true);

    synthesiser.renderNextBlock (*info.buffer, blockMidi, 0, info.numSamples);
    info.buffer->applyGain (level * gain.load (std::memory_order_relaxed));
}
