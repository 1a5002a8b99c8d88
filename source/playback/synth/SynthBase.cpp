/*
 * Renders synthesized audio as an audio source. Each block takes the MIDI the collector has
 * queued, merges in the on-screen keyboard's presses, renders the voices into the cleared region
 * and scales the result by level × gain. prepareToPlay must run first so the collector and
 * synthesiser know the rate and the MIDI buffer already has room. Voice stealing is replaced by a
 * scan over the voices that allocates nothing.
 */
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
    // Sets the collector's rate, by which queued message times are turned into sample offsets.
    collector.reset (sampleRate);
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    blockMidi.ensureSize (midiBytesReserved);
}

void SynthBase::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Only a region starting at sample 0 is handled, because rendering and the MIDI offsets both
    // start there.
    jassert (info.startSample == 0);
    // The synthesiser adds into the buffer, so the region must start silent.
    info.clearActiveBufferRegion();

    if (info.numSamples <= 0)
        return;

    blockMidi.clear();
    collector.removeNextBlockOfMessages (blockMidi, info.numSamples);

    if (keyboardState != nullptr)
        keyboardState->processNextMidiBuffer (blockMidi, 0, info.numSamples, true);

    synthesiser.renderNextBlock (*info.buffer, blockMidi, 0, info.numSamples);
    // Relaxed loading is enough because gain is a lone float with no other data ordered against
    // it.
    info.buffer->applyGain (level * gain.load (std::memory_order_relaxed));
}

juce::SynthesiserVoice* SynthBase::Synthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                                  int,
                                                                  int midiNoteNumber) const
{
    // The first pass finds the voices holding the lowest and the highest note among those not yet
    // released.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;

        const auto note = voice->getCurrentlyPlayingNote();

        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;

        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }

    // With a single held note both point at the same voice. Only that voice is spared, and the
    // final fallback returns it.
    if (top == low)
        top = nullptr;

    const auto oldestWhere = [&] (auto&& accepts) -> juce::SynthesiserVoice*
    {
        juce::SynthesiserVoice* oldest = nullptr;

        for (auto* voice : voices)
            if (voice->canPlaySound (soundToPlay) && accepts (*voice) && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
                oldest = voice;

        return oldest;
    };

    const auto isSpared = [&] (const juce::SynthesiserVoice& voice) { return &voice == low || &voice == top; };

    // A repeated note reuses its own voice first, even if that voice is spared.
    if (auto* voice = oldestWhere ([&] (auto& v) { return v.getCurrentlyPlayingNote() == midiNoteNumber; }))
        return voice;

    if (auto* voice = oldestWhere ([&] (auto& v) { return ! isSpared (v) && v.isPlayingButReleased(); }))
        return voice;

    if (auto* voice = oldestWhere ([&] (auto& v) { return ! isSpared (v) && ! v.isKeyDown(); }))
        return voice;

    if (auto* voice = oldestWhere ([&] (auto& v) { return ! isSpared (v); }))
        return voice;

    // This is reached only when every candidate is spared. For example, with two voices holding
    // notes 40 and 64, a new note takes the voice of 64. When no voice can play the sound this is
    // null.
    return top != nullptr ? top : low;
}
