/*
 * Tests for the sampler synthesiser: instrument tables, pitch steps, release, velocity, voice
 * limits, sample loading and the shared sample cache. The `SamplerSynthTest` fixture registers the
 * basic audio formats, hands them to a factory that builds pianos, and renders them in 512-sample
 * blocks, placing each timed MIDI message in the block that holds its sample. `VoiceStealingPair`
 * feeds the same messages to the project's synthesiser and to JUCE's own, so each test can check
 * which voice each one takes for a new note. The allocation test counts heap use only around a
 * single `renderNextBlock` call.
 */
#include "playback/synth/SampleRererCache.h"
#include "playback/synth/SynthFactory.h"
#include "playback/synth/VorlSamplerVoice.h"
#include "support/AllocationCounter.h"
#include "support/AudioProbe.h"
#include "support/CerrCapture.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// A MIDI message with the absolute sample of the whole render at which it is due; `render`
// converts this to an offset inside the block that contains it.
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** Our synthesiser and the framework's own, with the same few sampler voices and one piano
    sound (notes 67 to 121), played alike: shows which voice each takes for a note.
*/
class VoiceStealingPair
{
public:
    // Both synthesisers get the same sound object, the first piano entry (root 78, notes 67 to
    // 121), and the same number of `VorlSamplerVoice`s.
    VoiceStealingPair (int numVoices, juce::AudioFormatManager& formatManager)
        : sound (SampleRererCache::getOrCreate (getInstrumentTable ("piano")[0], &formatManager))
    {
        for (auto* synth : synths())
        {
            // The rate is set before any voice is added because JUCE's `addVoice` passes the
            // synthesiser's current rate on to each new voice.
            synth->setCurrentPlaybackSampleRate (44100.0);
            synth->addSound (sound.get());

            for (int i = 0; i < numVoices; ++i)
                synth->addVoice (new VorlSamplerVoice());
        }
    }

    // Each message reaches both synthesisers in the same order; messages other than notes and the
    // sustain pedal, pitch wheel included, are ignored. Note-offs use velocity 0 and allow a
    // tail-off, so voices enter their release.
    void play (const juce::MidiMessage& message)
    {
        for (auto* synth : synths())
        {
            if (message.isNoteOn())
                synth->noteOn (message.getChannel(), message.getNoteNumber(), message.getFloatVelocity());
            else if (message.isNoteOff())
                synth->noteOff (message.getChannel(), message.getNoteNumber(), 0.0f, true);
            else if (message.isSustainPedalOn() || message.isSustainPedalOff())
                synth->handleSustainPedal (message.getChannel(), message.isSustainPedalOn());
        }
    }

    /** Each voice's note (-1 when free), whether its key is down and whether it is released. */
    static std::vector<std::array<int, 3>> voiceStates (const juce::Synthesiser& synth)
    {
        std::vector<std::array<int, 3>> states;

        for (int i = 0; i < synth.getNumVoices(); ++i)
        {
            const auto* voice = synth.getVoice (i);
            // The two flags are stored as 0 or 1, so comparing two of these vectors compares every
            // voice, index by index.
            states.push_back ({ voice->getCurrentlyPlayingNote(), voice->isKeyDown(), voice->isPlayingButReleased() });
        }

        return states;
    }

    /** The voice that started last. */
    static int newestVoice (const juce::Synthesiser& synth)
    {
        // Stays -1 when no voice is active.
        int newest = -1;

        // `wasStartedBefore` orders voices by start time, so right after a note-on this finds the
        // voice that took that note, even if it was stolen.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (synth.getVoice (i)->isVoiceActive() && (newest < 0 || synth.getVoice (newest)->wasStartedBefore (*synth.getVoice (i))))
                newest = i;

        return newest;
    }

    // The project's synthesiser, whose stealing is under test; `framework` is the reference.
    SynthBase::Synthesiser ours;
    juce::Synthesiser framework;

private:
    // A fixed order, so both synthesisers see every call in the same sequence.
    std::array<juce::Synthesiser*, 2> synths() { return { &ours, &framework }; }

    // Holds a reference to the cached sound for the pair's lifetime.
    VorlSamplerRerer::Ptr sound;
};

class SamplerSynthTest : public ::testing::Test
{
protected:
    // Registers the basic formats so the embedded WAV samples can be decoded.
    SamplerSynthTest() { formatManager.registerBasicFormats(); }

    // Callers assume a non-null result, which holds because `factory()` always provides the format
    // manager.
    std::unique_ptr<TbSynth> makePiano (double rate)
    {
        auto synth = factory().createSynth ("piano");
        synth->prepareToPlay (blockSize, rate);
        return synth;
    }

    // The format manager is set on every call, because a factory without one makes no piano.
    SynthFactory& factory()
    {
        synthFactory.setFormatManager (&formatManager);
        return synthFactory;
    }

    /** Renders the synthesiser in blocks, as a track does, with the messages at their samples. */
    static juce::AudioBuffer<float> render (TbSynth& synth, const std::vector<TimedMessage>& messages, int length, int channels = 2)
    {
        // Cleared so the render starts from silence, whatever the voices write.
        juce::AudioBuffer<float> out (channels, length);
        out.clear();
        juce::MidiBuffer midi;

        // The last block may be short; for example, 1200 samples render as 512, 512 and 176.
        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = std::min (blockSize, length - start);
            midi.clear();

            // A message goes only into the block that contains its sample, shifted to a block
            // offset. A message at sample `length` or later is never delivered.
            for (const auto& m : messages)
                if (m.sample >= start && m.sample < start + count)
                    midi.addEvent (m.message, m.sample - start);

            // This buffer points into `out` at offset `start` without copying, so the synthesiser
            // writes straight into the result.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start, count);
            synth.getSynthesiser().renderNextBlock (block, midi, 0, count);
        }

        return out;
    }

    // Channel 1 with a default velocity of 100; the cast fits any value from 0 to 127.
    static juce::MidiMessage on (int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity);
    }

    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

    static std::vector<VorlSamplerVoice*> activeVoices (TbSynth& synth) { return activeVoices (synth.getSynthesiser()); }

    static std::vector<VorlSamplerVoice*> activeVoices (const juce::Synthesiser& synth)
    {
        std::vector<VorlSamplerVoice*> voices;

        // Assumes every voice is a `VorlSamplerVoice`; the cast result is used without a null
        // check.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<VorlSamplerVoice*> (synth.getVoice (i)); voice->isVoiceActive())
                voices.push_back (voice);

        return voices;
    }

    // Used both as the prepared block size and as the render chunk size.
    static constexpr int blockSize = 512;
    juce::AudioFormatManager formatManager;
    SynthFactory synthFactory;
};

TEST (InstrumentTables, NamesChooseTablesExactly)
{
    const auto& piano = getInstrumentTable ("piano");
    const auto& bass = getInstrumentTable ("bass");
    const auto& guitar = getInstrumentTable ("guitar");

    // Matching is exact and case-sensitive: an empty, unknown or differently cased name falls back
    // to the piano table, while "acguitar" selects the guitar table.
    const std::vector<std::pair<juce::String, const InstrumentTable*>> cases {
        { "piano", &piano }, { "", &piano }, { "vocals", &piano }, { "Bass", &piano }, { "GUITAR", &piano },
        { "bass", &bass }, { "guitar", &guitar }, { "acguitar", &guitar },
    };

    for (const auto& [name, table] : cases)
        EXPECT_EQ (&getInstrumentTable (name), table) << name;

    EXPECT_EQ (bass.size(), 4u);
    EXPECT_EQ (guitar.size(), 11u);

    // The bass and guitar tables refer to absolute file paths rather than embedded data.
    for (const auto* table : { &bass, &guitar })
        for (const auto& entry : *table)
            EXPECT_TRUE (entry.isFileEntry() && juce::File::isAbsolutePath (entry.getFilePath())) << entry.noteName;
}

TEST (InstrumentTables, PianoEntriesAreTheEmbeddedSamples)
{
    // The fields are the note name, root note, lowest and highest note, and the embedded data
    // size.
    struct Expected { const char* name; int root, low, high; int size; };
    // The four ranges tile 21 to 121 with no gaps: 21–42, 43–54, 55–66 and 67–121. The top sample
    // spans 43 semitones above its root.
    const Expected expected[] {
        { "F#5", 78, 67, 121, BinaryData::piano_Fs5_wavSize },
        { "F#4", 66, 55, 66, BinaryData::piano_Fs4_wavSize },
        { "F#3", 54, 43, 54, BinaryData::piano_Fs3_wavSize },
        { "F#2", 42, 21, 42, BinaryData::piano_Fs2_wavSize },
    };

    const auto& piano = getInstrumentTable ("piano");
    ASSERT_EQ (piano.size(), 4u);
    juce::WavAudioFormat wav;

    for (size_t i = 0; i < piano.size(); ++i)
    {
        const auto& entry = piano[i];
        SCOPED_TRACE (entry.noteName);
        EXPECT_STREQ (entry.noteName, expected[i].name);
        EXPECT_EQ (entry.rootNote, expected[i].root);
        EXPECT_EQ (entry.lowNote, expected[i].low);
        EXPECT_EQ (entry.highNote, expected[i].high);
        EXPECT_EQ (entry.dataSize, expected[i].size);
        EXPECT_FLOAT_EQ (entry.attack, 0.0f);
        EXPECT_FLOAT_EQ (entry.release, 0.08f);

        // Reads the embedded bytes in place (no internal copy); the reader takes ownership of the
        // stream.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (entry.sampleData, (size_t) entry.dataSize, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_GT (reader->lengthInSamples, 4 * 44100);
        EXPECT_LE (reader->lengthInSamples, 10 * 44100);
    }
}

// Checks the roots, both ends of each range and notes far from any root, with a 44.1 kHz sample
// played at 48 kHz.
TEST_F (SamplerSynthTest, EveryNoteSoundsAtItsOwnPitch)
{
    constexpr double rate = 48000.0;
    auto synth = makePiano (rate);

    // Each sample's root, the ends of its range and notes far from any root.
    for (const int note : { 42, 43, 48, 54, 55, 60, 66, 67, 72, 78, 90, 102 })
    {
        SCOPED_TRACE (note);
        // The note is held for one second within a 1.2-second render.
        const auto audio = render (*synth, { { 0, on (note) }, { (int) rate, off (note) } }, (int) (rate * 1.2));
        // Skips the first 50 ms (2400 samples) and analyses one second of the left channel, ending
        // at sample 50400, which is inside the 57600 rendered.
        const auto* left = audio.getReadPointer (0, (int) (rate * 0.05));
        const auto count = (int) rate;
        const auto frequency = AudioProbe::noteFrequency (note);
        const auto atPitch = AudioProbe::toneMagnitude (left, count, frequency, rate);
        // The neighbours sit one semitone away, a frequency ratio of 2^(1/12), about 1.0595.
        const auto semitoneBelow = AudioProbe::toneMagnitude (left, count, frequency / std::pow (2.0, 1.0 / 12.0), rate);
        const auto semitoneAbove = AudioProbe::toneMagnitude (left, count, frequency * std::pow (2.0, 1.0 / 12.0), rate);

        EXPECT_GT (atPitch, 1.0e-4);
        // The tone at the expected pitch must be at least four times the stronger neighbour.
        EXPECT_GT (atPitch, 4.0 * std::max (semitoneBelow, semitoneAbove));
    }
}

// The expected step is 2^((note − root)/12) × 44100 / rate × 2^(wheel offset / 4096 / 12). A full
// wheel travel of ±8192 is therefore ±2 semitones; 16383 gives 8191/4096 ≈ 1.9998 semitones.
TEST_F (SamplerSynthTest, StepFollowsRootRateAndWheel)
{
    struct Case { double rate; int note; int wheel; double step; };
    const Case cases[] {
        { 44100.0, 60, 8192, std::pow (2.0, -6.0 / 12.0) },           // F#4 sample, six semitones down
        { 44100.0, 121, 8192, std::pow (2.0, 43.0 / 12.0) },          // F#5 sample, 43 up: about 11.99
        { 44100.0, 21, 8192, std::pow (2.0, -21.0 / 12.0) },          // F#2 sample, lowest piano note
        { 48000.0, 66, 8192, 44100.0 / 48000.0 },                     // at its root, only the rate changes
        { 44100.0, 66, 16383, std::pow (2.0, (8191.0 / 4096.0) / 12.0) }, // wheel up: almost two semitones
        { 44100.0, 66, 0, std::pow (2.0, -2.0 / 12.0) },              // wheel down: two semitones
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + " at " + juce::String (c.rate) + " wheel " + juce::String (c.wheel));
        auto synth = makePiano (c.rate);
        // The wheel message comes before the note-on at the same sample, so the voice starts
        // already bent. One rendered sample is enough to start it.
        render (*synth, { { 0, juce::MidiMessage::pitchWheel (1, c.wheel) }, { 0, on (c.note) } }, 1);

        const auto voices = activeVoices (*synth);
        ASSERT_EQ (voices.size(), 1u);
        EXPECT_NEAR (voices[0]->getStep(), c.step, 1.0e-5);
    }
}

// An offset of 4096 is one semitone, so at the root and at 44.1 kHz the step becomes 2^(1/12).
TEST_F (SamplerSynthTest, WheelMovesAPlayingNote)
{
    auto synth = makePiano (44100.0);
    synth->getSynthesiser().noteOn (1, 66, 0.8f);
    synth->getSynthesiser().handlePitchWheel (1, 8192 + 4096);

    const auto voices = activeVoices (*synth);
    ASSERT_EQ (voices.size(), 1u);
    EXPECT_NEAR (voices[0]->getStep(), std::pow (2.0, 1.0 / 12.0), 1.0e-5);
}

// Notes below 21 or above 121 have no sound, so no voice starts even at full velocity.
TEST_F (SamplerSynthTest, NotesOutsideThePianoAreSilent)
{
    auto synth = makePiano (48000.0);

    for (const int note : { 0, 20, 122, 127 })
    {
        const auto audio = render (*synth, { { 0, on (note, 127) } }, 4096);
        EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f) << note;
        EXPECT_TRUE (activeVoices (*synth).empty()) << note;
    }
}

TEST_F (SamplerSynthTest, ReleaseFadesToSilenceWithinTheReleaseTime)
{
    constexpr double rate = 48000.0;
    auto synth = makePiano (rate);
    const int noteOff = 24000;
    // The envelope runs at the sample's 44,100 Hz, so 0.08 s of release takes 0.08 × 44100 / 48000 s here.
    const auto releaseSamples = (int) std::ceil (0.08 * 44100.0 / rate * rate);
    const auto audio = render (*synth, { { 0, on (60) }, { noteOff, off (60) } }, noteOff + 4 * releaseSamples);

    EXPECT_GT (AudioProbe::rms (audio, 0, noteOff - 1000, 1000), 1.0e-3);
    // Halfway through the release (sample 25764) the note still sounds, but more quietly than just
    // before the note-off.
    EXPECT_GT (AudioProbe::peak (audio, 0, noteOff + releaseSamples / 2, 100), 0.0f);
    EXPECT_LT (AudioProbe::rms (audio, 0, noteOff + releaseSamples / 2, 500), AudioProbe::rms (audio, 0, noteOff - 500, 500));

    // Sample 27530: the end of the release plus a two-sample margin.
    const auto silentFrom = noteOff + releaseSamples + 2;

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (AudioProbe::peak (audio, channel, silentFrom, audio.getNumSamples() - silentFrom), 0.0f);
}

TEST_F (SamplerSynthTest, VelocityScalesTheLevel)
{
    // Each level uses a fresh synthesiser. The note-off at 9000 is never delivered in a
    // 9000-sample render, so the note holds throughout.
    const auto level = [&] (int velocity)
    {
        auto synth = makePiano (48000.0);
        const auto audio = render (*synth, { { 0, on (60, velocity) }, { 9000, off (60) } }, 9000);
        return AudioProbe::rms (audio, 0, 0, 9000);
    };

    const auto loudest = level (127);
    ASSERT_GT (loudest, 1.0e-3);

    for (const int velocity : { 100, 64, 16, 1 })
        EXPECT_NEAR (level (velocity) / loudest, velocity / 127.0, 1.0e-4) << velocity;
}

TEST_F (SamplerSynthTest, PlaysAtMostTwentyFourVoices)
{
    auto synth = makePiano (48000.0);
    std::vector<TimedMessage> chords;

    // Thirty note-ons, 40 to 69, each 100 samples apart; the last arrives at sample 2900, within
    // the 4000 rendered.
    for (int note = 40; note < 70; ++note)
        chords.push_back ({ (note - 40) * 100, on (note) });

    render (*synth, chords, 4000);

    const auto voices = activeVoices (*synth);
    EXPECT_EQ (voices.size(), (size_t) TbSynth::numVoices);
    EXPECT_TRUE (std::any_of (voices.begin(), voices.end(), [] (auto* v) { return v->getCurrentlyPlayingNote() == 69; }))
        << "the newest note steals a voice";
}

TEST_F (SamplerSynthTest, StealsTheVoiceTheFrameworkWould)
{
    // Controller 64 is the sustain pedal; 127 presses it and 0 lifts it.
    const auto pedal = [] (bool down) { return juce::MidiMessage::controllerEvent (1, 0x40, down ? 127 : 0); };

    // Each case gives a voice count, the messages played first, a new note, and the note held by
    // the voice expected to take the new note.
    struct Case
    {
        const char* name;
        int voices;
        std::vector<juce::MidiMessage> before;
        int newNote;
        int stolenNote;
    };

    const Case cases[] {
        { "the oldest voice on the same note, before a released one", 4, { on (70), off (70), on (72), on (74), on (76) }, 74, 74 },
        { "the oldest released voice", 4, { on (70), on (72), on (74), on (76), off (74), off (72) }, 80, 72 },
        { "a released lowest note is not spared", 4, { on (70), on (72), on (74), on (76), off (70) }, 80, 70 },
        { "under the pedal, the oldest voice without a key down", 4, { pedal (true), on (70), on (72), on (74), on (76), off (74) }, 80, 74 },
        { "the oldest voice, sparing the lowest and the highest", 4, { on (76), on (70), on (72), on (74) }, 80, 72 },
        { "only the lowest and the highest: the highest", 2, { on (70), on (72) }, 80, 72 },
        { "only one note", 1, { on (70) }, 80, 70 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh pair for each case, so no voices carry over from the previous case.
        VoiceStealingPair pair (c.voices, formatManager);

        for (const auto& message : c.before)
            pair.play (message);

        // Taken before the new note, so indexing it by the stealing voice gives the note that
        // voice held.
        const auto notesBefore = VoiceStealingPair::voiceStates (pair.ours);
        pair.play (on (c.newNote));
        const auto stolen = VoiceStealingPair::newestVoice (pair.ours);

        ASSERT_GE (stolen, 0);
        EXPECT_EQ (notesBefore[(size_t) stolen][0], c.stolenNote);
        // The framework must choose the same voice index.
        EXPECT_EQ (VoiceStealingPair::newestVoice (pair.framework), stolen);
    }
}

// A long random performance on four voices, with the pedal, repeated notes and releases,
// leaves every voice in the same state in our synthesiser as in the framework's.
TEST_F (SamplerSynthTest, StealingMatchesTheFrameworkOverARandomPerformance)
{
    VoiceStealingPair pair (4, formatManager);
    // A fixed seed makes the performance repeatable, so a failure can be reproduced at the
    // reported step.
    juce::Random random (39);
    int steals = 0;

    for (int step = 0; step < 4000; ++step)
    {
        // Notes 67 to 78 all fall within the single sound's range, so every note-on finds a sound.
        const auto note = 67 + random.nextInt (12);
        // 0–4 plays a note-on (50%), 5–8 a note-off (40%) and 9 moves the pedal (10%).
        const auto choice = random.nextInt (10);
        if (choice < 5)
        {
            // A voice keeps its note after its release, so once all are busy each note-on steals.
            steals += activeVoices (pair.ours).size() == 4 ? 1 : 0;
            pair.play (on (note));
        }
        else if (choice < 9)
        {
            pair.play (off (note));
        }
        else
        {
            pair.play (juce::MidiMessage::controllerEvent (1, 0x40, random.nextBool() ? 127 : 0));
        }

        // Stops at the first step where any voice differs.
        ASSERT_EQ (VoiceStealingPair::voiceStates (pair.ours), VoiceStealingPair::voiceStates (pair.framework)) << "step " << step;
        ASSERT_EQ (VoiceStealingPair::newestVoice (pair.ours), VoiceStealingPair::newestVoice (pair.framework)) << "step " << step;
    }

    // About 2000 note-ons are expected, and more than 1000 steals shows that stealing was heavily
    // exercised.
    EXPECT_GT (steals, 1000);
}

// Voices are stolen on the audio thread, so stealing must not allocate.
TEST_F (SamplerSynthTest, StealingVoicesAllocatesNothing)
{
    auto synth = makePiano (48000.0);
    juce::MidiBuffer notes;

    // Three times as many note-ons as there are voices, on consecutive samples of one block, so
    // most of them steal.
    for (int i = 0; i < 3 * TbSynth::numVoices; ++i)
        notes.addEvent (on (40 + i % 60), i);

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    // Counts only heap use during the render; the synthesiser was already prepared.
    support::AllocationCounter count;
    synth->getSynthesiser().renderNextBlock (block, notes, 0, blockSize);
    count.stop();

    EXPECT_EQ (count.getAllocations(), 0);
    EXPECT_EQ (count.getFrees(), 0);
    // Every voice is still busy when the block ends.
    EXPECT_EQ (activeVoices (*synth).size(), (size_t) TbSynth::numVoices);
}

TEST_F (SamplerSynthTest, VoiceIsFreedWhenItsSampleEnds)
{
    constexpr double rate = 44100.0;
    auto synth = makePiano (rate);

    // Note 121 reads the F#5 sample about twelve times as fast, so it ends well inside a second.
    render (*synth, { { 0, on (121) } }, (int) rate);
    // A sample of at most ten seconds holds at most 441000 frames; read at a step of about 11.99,
    // it lasts about 36800 output samples, fewer than the 44100 rendered.
    EXPECT_TRUE (activeVoices (*synth).empty());
}

TEST_F (SamplerSynthTest, MonoOutputIsTheAverageOfBothSides)
{
    // Two identical synthesisers receive the same messages, so their voices start in the same
    // state.
    auto stereoSynth = makePiano (48000.0);
    auto monoSynth = makePiano (48000.0);
    const std::vector<TimedMessage> messages { { 0, on (50) }, { 6000, off (50) } };
    const auto stereo = render (*stereoSynth, messages, 8192, 2);
    const auto mono = render (*monoSynth, messages, 8192, 1);

    ASSERT_GT (AudioProbe::rms (stereo, 0, 0, 8192), 1.0e-3);
    // Left is louder than right, so a result that copies one side would not pass as the average.
    EXPECT_GT (AudioProbe::rms (stereo, 0, 0, 8192) - AudioProbe::rms (stereo, 1, 0, 8192), 0.0)
        << "the piano's two sides differ, so the average is a real check";

    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (mono.getSample (0, i), 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i)), 1.0e-6f) << i;
}

// Reloading the same name must keep the same sound objects. Switching to a new name clears the
// sounds even when every file fails to load.
TEST_F (SamplerSynthTest, LoadingReplacesSoundsOnlyForANewInstrument)
{
    auto synth = factory().createSynth ("piano");
    ASSERT_NE (synth, nullptr);
    auto& synthesiser = synth->getSynthesiser();
    ASSERT_EQ (synthesiser.getNumSounds(), 4);
    const auto* first = synthesiser.getSound (0).get();

    synth->loadInstrument ("piano", getInstrumentTable ("piano"));
    EXPECT_EQ (synthesiser.getNumSounds(), 4);
    EXPECT_EQ (synthesiser.getSound (0).get(), first);

    // The bass files are not on this machine: no sounds, four lines logged, and the synth stays silent.
    {
        // Captures `std::cerr` output within this scope: one line for each of the four bass
        // entries.
        const testsupport::CerrCapture log;
        synth->loadInstrument ("bass", getInstrumentTable ("bass"));
        // Each logged line names the failing file's absolute path.
        EXPECT_EQ (log.countLinesStartingWith ("ERROR: Failed to load audio sample: /"), 4) << log.text();
    }

    EXPECT_EQ (synth->getInstrumentName(), "bass");
    EXPECT_EQ (synthesiser.getNumSounds(), 0);
    // Prepared after the failed load; with no sounds, any note renders silence.
    synth->prepareToPlay (blockSize, 48000.0);
    EXPECT_EQ (render (*synth, { { 0, on (40) } }, 2048).getMagnitude (0, 2048), 0.0f);
}

TEST_F (SamplerSynthTest, FactoryWithoutFormatManagerMakesNoSynth)
{
    // A factory without a format manager makes no piano.
    EXPECT_EQ (SynthFactory().createSynth ("piano"), nullptr);

    // Although an empty name selects the piano table, the factory loads nothing for it.
    auto synth = factory().createSynth ("");
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->getSynthesiser().getNumSounds(), 0) << "an empty name loads nothing into a new synth";
}

TEST_F (SamplerSynthTest, CacheSharesSoundsAndPurgesOnlyUnheldOnes)
{
    // Purging first makes the baseline count only the sounds still held by live synthesisers.
    SampleRererCache::purgeUnused();
    const auto before = SampleRererCache::size();

    auto firstDocument = factory().createSynth ("piano");
    auto secondDocument = factory().createSynth ("piano");
    // The second synthesiser adds no new entries; both share the same four sounds.
    EXPECT_EQ (SampleRererCache::size(), before + 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (firstDocument->getSynthesiser().getSound (i), secondDocument->getSynthesiser().getSound (i));

    // A purge keeps any sound that some synthesiser still holds.
    firstDocument.reset();
    SampleRererCache::purgeUnused();
    EXPECT_EQ (SampleRererCache::size(), before + 4) << "the other document still plays them";

    secondDocument.reset();
    SampleRererCache::purgeUnused();
    EXPECT_EQ (SampleRererCache::size(), before);
}

// Bad embedded data, a missing file, and embedded data with no format manager all return null and
// leave no cache entry, so a later call tries the load again.
TEST_F (SamplerSynthTest, UnreadableEntriesGiveNoSoundAndAreRetried)
{
    const char garbage[] = "RIFF this is not a wave file at all";
    // The fields are name, data or path, data size, root, lowest note, highest note, attack and
    // release.
    const InstrumentSample badData { "X", garbage, (int) sizeof (garbage), 60, 60, 60, 0.0f, 0.08f };
    const InstrumentSample missingFile { "Y", "/nonexistent/zerno/sample.wav", 0, 60, 60, 60, 0.0f, 0.08f };
    const auto before = SampleRererCache::size();

    EXPECT_EQ (SampleRererCache::getOrCreate (badData, &formatManager), nullptr);
    EXPECT_EQ (SampleRererCache::getOrCreate (missingFile, &formatManager), nullptr);
    // Embedded data needs the format manager, whereas file entries later load with `nullptr`.
    EXPECT_EQ (SampleRererCache::getOrCreate (getInstrumentTable ("piano")[0], nullptr), nullptr);
    EXPECT_EQ (SampleRererCache::size(), before);
}

TEST_F (SamplerSynthTest, FileSamplesKeepAtMostTenSecondsAndTwoChannels)
{
    struct Case { int channels; double rate; double seconds; int keptChannels; int keptLength; };
    // Files are capped at ten seconds and two channels: three channels of 12 s at 8 kHz (96000
    // frames) keep 80000 frames and two channels.
    const Case cases[] {
        { 1, 22050.0, 1.0, 1, 22050 },
        { 2, 44100.0, 2.0, 2, 88200 },
        { 3, 8000.0, 12.0, 2, 80000 },
    };
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    for (const auto& c : cases)
    {
        const auto file = folder.getFile().getChildFile ("s" + juce::String (c.channels) + ".wav");
        const auto frames = (int) (c.rate * c.seconds);
        {
            juce::AudioBuffer<float> signal (c.channels, frames);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < frames; ++i)
                    signal.setSample (ch, i, 0.25f * (float) std::sin (0.05 * i));

            // The writer owns the stream and is destroyed at the end of this scope, which finishes
            // the file before it is read.
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                file.createOutputStream().release(), c.rate, (unsigned int) c.channels, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (signal, 0, frames);
        }

        const auto path = file.getFullPathName();
        const InstrumentSample entry { "Z", path.toRawUTF8(), 0, 60, 50, 70, 0.0f, 0.08f };
        const auto sound = SampleRererCache::getOrCreate (entry, nullptr);
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getLength(), c.keptLength);
        ASSERT_NE (sound->getAudioData(), nullptr);
        EXPECT_EQ (sound->getAudioData()->getNumChannels(), c.keptChannels);
        // The sample keeps its own rate; the voice's step makes up the difference at playback.
        EXPECT_EQ (sound->getSourceSampleRate(), c.rate);
        EXPECT_TRUE (sound->appliesToNote (50) && sound->appliesToNote (70));
        // The range is inclusive, from 50 to 70; a negative note is rejected.
        EXPECT_FALSE (sound->appliesToNote (49) || sound->appliesToNote (71) || sound->appliesToNote (-1));
        // A second request for the same path returns the same object.
        EXPECT_EQ (SampleRererCache::getOrCreate (entry, nullptr), sound) << "cached under its path";
    }

    // Each loop's `sound` has been released by now, so the purge removes these entries.
    SampleRererCache::purgeUnused();
}

// A WAV file with a header and no frames loads as a sound with no data and a length of zero.
TEST_F (SamplerSynthTest, SoundWithoutDataIsSilentAndHoldsNoVoice)
{
    const juce::TemporaryFile file (".wav");
    {
        // Destroying the writer writes the header and closes the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            file.getFile().createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }

    const auto path = file.getFile().getFullPathName();
    const InstrumentSample entry { "Empty", path.toRawUTF8(), 0, 60, 0, 127, 0.0f, 0.08f };
    const auto sound = SampleRererCache::getOrCreate (entry, nullptr);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->getAudioData(), nullptr);
    EXPECT_EQ (sound->getLength(), 0);

    TbSynth synth (nullptr, &formatManager);
    // The empty sound is added by hand; the synthesiser holds a reference to it until
    // `clearSounds`.
    synth.getSynthesiser().addSound (sound.get());
    synth.prepareToPlay (blockSize, 48000.0);
    const auto audio = render (synth, { { 0, on (60) } }, 1024);

    EXPECT_EQ (audio.getMagnitude (0, 1024), 0.0f);
    EXPECT_TRUE (activeVoices (synth).empty());
    // The synthesiser's reference is dropped before the purge so that the cache can release the
    // entry.
    synth.getSynthesiser().clearSounds();
    SampleRererCache::purgeUnused();
}

TEST_F (SamplerSynthTest, AudioSourcePlaysKeyboardAndScalesByGain)
{
    const auto levelWithGain = [&] (float gain)
    {
        juce::MidiKeyboardState keyboard;
        // The synthesiser plays the notes held in this keyboard state.
        auto synth = factory().createSynth ("piano", &keyboard);
        synth->prepareToPlay (blockSize, 48000.0);
        synth->gain = gain;
        // The note is pressed before the first block, so the first `getNextAudioBlock` call starts
        // it.
        keyboard.noteOn (1, 60, 0.8f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.setSample (0, 10, 123.0f); // the source replaces what was there
        const juce::AudioSourceChannelInfo info (buffer);
        double sum = 0.0;

        for (int block = 0; block < 8; ++block)
        {
            // Each block overwrites the same buffer, so each block's level is measured before the
            // next call.
            synth->getNextAudioBlock (info);
            sum += AudioProbe::rms (buffer, 0, 0, blockSize);
        }

        return sum;
    };

    const auto full = levelWithGain (1.0f);
    EXPECT_GT (full, 1.0e-3);
    EXPECT_LT (full, 100.0);
    // Halving the gain halves the summed level, so the gain is a linear factor on the output.
    EXPECT_NEAR (levelWithGain (0.5f) / full, 0.5, 1.0e-5);
}
} // namespace
