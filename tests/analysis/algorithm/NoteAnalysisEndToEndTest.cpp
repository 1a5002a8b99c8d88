/*
 * Runs the full note analysis with the embedded general model on a rendered piano example and
 * compares the notes with the MIDI file the example came from. Notes of strength 0.6 or more are
 * scored by onset F1 against a bound read from a stored score file. A second test runs the same
 * clip at −80 dBFS and expects the same notes. readKnownNotes turns the MIDI note-ons into
 * reference onsets in seconds with their pitches.
 */
#include "analysis/algorithm/NoteLatency.h"
#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/algorithm/ReaderAnalysisCallbacks.h"
#include "support/PianoExample.h"
#include "support/TestPaths.h"
#include "support/analysis/MeasuredScore.h"
#include "support/analysis/QuietAudio.h"
#include "support/analysis/RecordingAnalysisCallbacks.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using testsupport::ScoredNote;
using testsupport::onsetF1;

namespace
{
/** The notes the example was rendered from, onsets in seconds. */
std::vector<ScoredNote> readKnownNotes (const juce::File& midiFile)
{
    juce::FileInputStream in (midiFile);
    juce::MidiFile midi;
    std::vector<ScoredNote> notes;

    // A missing or unreadable file gives an empty list, which the test then rejects with its
    // non-empty check.
    if (! in.openedOk() || ! midi.readFrom (in))
        return notes;

    // Without this conversion the timestamps would be MIDI ticks and could not be compared with
    // detected start times in seconds.
    midi.convertTimestampTicksToSeconds();

    // Every track is read. By default JUCE's isNoteOn treats a note-on with velocity 0 as a
    // note-off, so such events are not counted.
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isNoteOn())
                notes.push_back ({ event->message.getTimeStamp(), event->message.getNoteNumber() });

    return notes;
}
} // namespace

TEST (NoteAnalysisEndToEnd, RenderedPianoClipGivesItsNotes)
{
    OvfProcessingAlgorithm algorithm;
    ASSERT_TRUE (algorithm.loadModel ("general"));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (testsupport::examplesDirectory().getChildFile ("piano-example.flac")));
    ASSERT_NE (reader, nullptr);

    // Reads the FLAC file on demand through the reader, from sample 0 over its whole length, with
    // the tuning estimate switched on.
    ReaderAnalysisCallbacks callbacks (*reader);
    const auto results = algorithm.process (callbacks, 0, reader->lengthInSamples, reader->sampleRate,
                                            (int) reader->numChannels, nullptr, true);
    ASSERT_NE (results->notes, nullptr);

    // As the plug-in shows them: 0.048 s earlier, at the general profile's sensitivity.
    moveNotesEarlier (*results->notes, 0.048f);
    std::vector<ScoredNote> detected;

    // Notes come in start order. Only the start time and pitch enter the score.
    for (const auto& note : results->notes->byStart)
        if (note->strength >= 0.6f)
            detected.push_back ({ note->startTime, note->pitch });

    const auto reference = readKnownNotes (testsupport::examplesDirectory().getChildFile ("piano-example.mid"));
    ASSERT_FALSE (reference.empty());

    // The bound is what the embedded model scored on the example when it was embedded, less
    // the margin CI allows: a better model for ensembles is not held back by a fixed figure.
    const auto score = testsupport::readMeasuredScore (
        testsupport::sourceDirectory().getChildFile ("tests/analysis/clips/general.piano-example.score.csv"));
    ASSERT_TRUE (score.isValid()) << "no measured score for the example";
    EXPECT_GE (onsetF1 (reference, detected), score.bound()) << detected.size() << " notes detected, " << reference.size() << " played";
}

TEST (NoteAnalysisEndToEnd, TheExampleRecordedAtMinus80DbfsGivesTheSameNotes)
{
    OvfProcessingAlgorithm algorithm;
    ASSERT_TRUE (algorithm.loadModel ("general"));

    double rate = 0.0;
    const auto example = testsupport::readPianoExample (rate);
    ASSERT_GT (example.getNumSamples(), 0);

    // Both calls use the same algorithm object. Each note becomes its pitch and its start time at
    // two decimals, so timing differences too small to change the rounded text still compare
    // equal.
    const auto shownNotes = [&] (const juce::AudioBuffer<float>& audio)
    {
        RecordingAnalysisCallbacks callbacks (audio);
        const auto results = algorithm.process (callbacks, 0, audio.getNumSamples(), rate, audio.getNumChannels(), nullptr, true);
        juce::StringArray notes;

        if (results->notes != nullptr)
            for (const auto& note : results->notes->byStart)
                if (note->strength >= 0.6f)
                    notes.add (juce::String (note->pitch) + " at " + juce::String (note->startTime, 2));

        return notes;
    };

    const auto loud = shownNotes (example);
    // At least 20 notes must show, so the equality below cannot pass with two empty lists.
    EXPECT_GE (loud.size(), 20);
    // 1.0e-4 as an amplitude is −80 dBFS, because 20 × log10(1e-4) = −80.
    EXPECT_EQ (shownNotes (testsupport::quiet24BitCopy (example, 1.0e-4f)), loud);
}
