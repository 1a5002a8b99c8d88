#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** A synthesiser played as an audio source: MIDI queued in its collector and, when it
    has one, the on-screen keyboard's key presses. Subclasses give it voices and sounds.
*/
class SynthBase : public juce::AudioSource
{
public:
    /** The framework's synthesiser with its lock in reach, so a sound list and the
        state that goes with it change in one step under the lock rendering takes, and
        with voice stealing that never allocates.
    */
    class Synthesiser final : public juce::Synthesiser
    {
    public:
        const juce::CriticalSection& getLock() const noexcept { return lock; }

    protected:
        /** The framework's choice, found by scanning the voices instead of sorting them
            into a list, which the framework frees and grows again on every steal: the
            oldest voice on the same note; else the oldest released voice, then the oldest
            without a key down, then the oldest of any, each sparing the lowest and the
            highest note not released; else the highest of those, so the lowest sounds on.
        */
        juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                  int midiChannel,
                                                  int midiNoteNumber) const override;
    };

    /** keyboardState: the on-screen keyboard this synth plays, or null; not owned. */
    explicit SynthBase (juce::MidiKeyboardState* keyboardState);
    ~SynthBase() override = default;

    /** Resets the collector and sets the synthesiser's rate; reserves the block's MIDI buffer.
        Not real-time safe: call before rendering starts.
    */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}

    /** Replaces the info's region with the synth's output, scaled by level × gain.
        The region must start at sample 0. Audio thread; real-time safe once prepared.
    */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The synthesiser's voices and sounds; MidiTrack drives it directly with its own MIDI. */
    Synthesiser& getSynthesiser() noexcept { return synthesiser; }

    /** MIDI queued for the next block from any thread. */
    juce::MidiMessageCollector& getMidiCollector() noexcept { return collector; }

    /** Second output factor; written by the renderers on the message thread. */
    std::atomic<float> gain { 1.0f };

protected:
    const float level = 1.0f;
    juce::MidiMessageCollector collector;
    juce::MidiKeyboardState* const keyboardState;
    Synthesiser synthesiser;

private:
    juce::MidiBuffer blockMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthBase)
};
