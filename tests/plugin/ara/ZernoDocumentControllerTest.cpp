#include "support/AudioProbe.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace ara;

using namespace testara;

namespace
{
/** The whole document analysed once, shared by the tests that only read it. */
class AnalysedPiano : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { analysed = std::make_unique<Analysed>(); }
    static void TearDownTestSuite() { analysed.reset(); }

    struct Analysed
    {
        Analysed()
        {
            OpenEditor editor (document.controller());
            document.model().requestMissingNoteLayers ("Piano");
            document.model().requestMissingNoteLayers ("ClipTwo");
            completed = document.analyseAll();
        }

        PianoDocument document;
        bool completed = false;
    };

    PianoDocument& document() { return analysed->document; }
    static inline std::unique_ptr<Analysed> analysed;
};

/** A region's notes as the host reads them, one line per note, for comparing analyses. */
juce::String notesText (const std::optional<Notes>& notes)
{
    juce::String text;

    if (notes.has_value())
        for (const auto& note : *notes)
            text << note.pitchNumber << " " << note.startPosition << " " << note.noteDuration << " " << note.volume << "\n";

    return text;
}

/** Opens a gate when it goes, so that a host never waits for an analysis held there. */
struct OpenOnExit
{
    ~OpenOnExit() { gate.signal(); }
    juce::WaitableEvent& gate;
};
} // namespace

TEST_F (AnalysedPiano, RegionsAnalysedInTheBackgroundWithProgressAndNotesReadByTheHostInPlaybackTime)
{
    ASSERT_TRUE (analysed->completed);
    auto& doc = document();

    // Progress reached the host for both sources, balanced and ascending.
    for (auto* source : { doc.pianoSource, doc.clipSource })
    {
        const auto progress = doc.host.records.progressFor (source);
        ASSERT_FALSE (progress.empty());
        EXPECT_EQ (progress.front().state, ARAAnalysisProgressState::started);
        EXPECT_EQ (progress.back().state, ARAAnalysisProgressState::completed);
    }

    // The host heard that only the notes changed, for regions and modifications.
    for (auto* region : { doc.pianoRegion, doc.clipRegion, doc.repeatRegion })
    {
        const auto notices = doc.host.records.noticesFor (region);
        ASSERT_FALSE (notices.empty());
        EXPECT_EQ (notices.back(), ContentUpdateFlags::onlyNotesChanged);
        EXPECT_EQ (doc.host.getDocumentController()->getPlaybackRegionContentGrade (region, ARAContentType::notes), ARAContentGrade::detected);
    }

    EXPECT_EQ (doc.host.records.noticesFor (doc.pianoModification).back(), ContentUpdateFlags::onlyNotesChanged);

    const auto pianoNotes = doc.notesOf (doc.pianoRegion);
    const auto repeatNotes = doc.notesOf (doc.repeatRegion);
    const auto clipNotes = doc.notesOf (doc.clipRegion);
    ASSERT_TRUE (pianoNotes.has_value() && repeatNotes.has_value() && clipNotes.has_value());
    ASSERT_GE (pianoNotes->size(), 8u);
    ASSERT_FALSE (clipNotes->empty());

    // The clip plays from 2 s and opens with a chord (C3, C4, G4 at once): heard at 2 s.
    EXPECT_NEAR (clipNotes->front().startPosition, 2.0, 0.05);
    EXPECT_TRUE (std::set<int> ({ 48, 60, 67 }).count (clipNotes->front().pitchNumber)) << clipNotes->front().pitchNumber;

    // The piano's second region plays its source's 1 s to 4 s at 10 s: the same notes,
    // 9 s later, and only those of that window.
    for (const auto& note : *repeatNotes)
    {
        EXPECT_GE (note.startPosition + note.noteDuration, 10.0);
        EXPECT_LE (note.startPosition, 13.0);
        const auto same = std::find_if (pianoNotes->begin(), pianoNotes->end(), [&] (const auto& n)
                                        { return n.pitchNumber == note.pitchNumber && std::abs (n.startPosition + 9.0 - note.startPosition) < 1.0e-4; });
        EXPECT_NE (same, pianoNotes->end()) << note.pitchNumber << " at " << note.startPosition;
    }

    // A range asks for the notes that sound in it, in playback time.
    const ARAContentTimeRange secondHalf { 4.0, 4.0 };
    const auto ranged = doc.notesOf (doc.pianoRegion, &secondHalf);
    ASSERT_TRUE (ranged.has_value());
    EXPECT_LT (ranged->size(), pianoNotes->size());

    for (const auto& note : *ranged)
        EXPECT_GT (note.startPosition + note.noteDuration, 4.0);

    EXPECT_FALSE (doc.host.getDocumentController()->isAudioSourceContentAnalysisIncomplete (doc.pianoSource, ARAContentType::notes));
    EXPECT_FALSE (doc.controller().isCollectionTimerRunning());
}

TEST_F (AnalysedPiano, PlaybackRendersTheSourceAudioAndTheNotes)
{
    ASSERT_TRUE (analysed->completed);
    auto& doc = document();
    auto& model = doc.model();
    juce::String track ("Piano");
    const auto group = model.findGroupIndex (track);
    ASSERT_GE (group, 0);

    Instance instance;
    ASSERT_TRUE (doc.host.bind (instance, PlugInInstanceRole::playbackRenderer));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (instance, doc.pianoRegion));
    // Offline: two seconds read faster than real time may outrun what a realtime chain has
    // buffered on a loaded machine, and the renders are compared sample by sample.
    doc.host.prepare (instance, 48000.0, 512, 2, true);

    // Two seconds from 1 s, as the host plays them.
    const auto render = [&] (bool audio, bool midi)
    {
        model.setPlayAudio (group, audio);
        model.setPlayMidi (group, midi);
        juce::AudioBuffer<float> out (2, 512 * 188);
        juce::AudioBuffer<float> block (2, 512);

        for (int done = 0; done < out.getNumSamples(); done += 512)
        {
            block.clear();
            EXPECT_TRUE (doc.host.process (instance, block, playingAt (48000 + done)));
            out.copyFrom (0, done, block, 0, 0, 512);
            out.copyFrom (1, done, block, 1, 0, 512);
        }

        return out;
    };

    // The source audio alone: the file's samples from 1 s, resampled to the host's rate.
    const auto audioOnly = render (true, false);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> file (formats.createReaderFor (examples.getChildFile ("piano-example.flac")));
    ASSERT_NE (file, nullptr);
    juce::AudioBuffer<float> original ((int) file->numChannels, (int) file->sampleRate * 2);
    file->read (&original, 0, original.getNumSamples(), (juce::int64) file->sampleRate, true, true);
    const auto ratio = file->sampleRate / 48000.0;
    double error = 0.0, energy = 0.0;

    for (int i = 1000; i < 95000; i += 7)
    {
        const auto expected = original.getSample (0, juce::jmin (original.getNumSamples() - 1, (int) std::lround (i * ratio)));
        error += juce::square (audioOnly.getSample (0, i) - expected);
        energy += juce::square (expected);
    }

    ASSERT_GT (energy, 0.0);
    EXPECT_LT (error / energy, 0.05) << "the rendered audio is not the source's";

    // The notes alone: the piano sampler plays the detected pitches where they sound.
    const auto notesOnly = render (false, true);
    const auto notes = doc.notesOf (doc.pianoRegion);
    ASSERT_TRUE (notes.has_value());
    int heard = 0, checked = 0;

    for (const auto& note : *notes)
    {
        if (note.startPosition < 1.05 || note.startPosition + 0.15 > 3.0 || note.noteDuration < 0.1)
            continue;

        const auto at = (int) ((note.startPosition - 1.0) * 48000.0) + 480;
        const auto inNote = AudioProbe::toneMagnitude (notesOnly.getReadPointer (0, at), 2400, AudioProbe::noteFrequency (note.pitchNumber), 48000.0);
        ++checked;
        heard += inNote > 0.005 ? 1 : 0;
    }

    ASSERT_GT (checked, 0);
    EXPECT_GE (heard, checked * 3 / 4) << heard << " of " << checked << " notes heard";

    // Both: the audio and the notes mixed.
    const auto both = render (true, true);
    EXPECT_GT (AudioProbe::rms (both, 0, 0, 96000), AudioProbe::rms (audioOnly, 0, 0, 96000));

    doc.host.release (instance);
}

TEST_F (AnalysedPiano, ArchiveRestoresEveryResultIntoANewControllerAndDamagedArchivesLoseNothing)
{
    ASSERT_TRUE (analysed->completed);
    auto& doc = document();
    // A partial store of one modification, without document data: version and count
    // first, no group tree.
    const ARAStoreObjectsFilter partial (false, { doc.clipModification });
    ASSERT_TRUE (doc.host.storeArchive (&partial));
    juce::MemoryInputStream partialArchive (doc.host.archive, false);
    EXPECT_EQ (partialArchive.readInt(), 5);
    EXPECT_EQ (partialArchive.readInt64(), 1);

    ASSERT_TRUE (doc.host.storeArchive());
    ASSERT_FALSE (doc.host.records.archivingProgress.empty());
    EXPECT_EQ (doc.host.records.archivingProgress.back(), 1.0f);

    // A new document restores the archive before the host adds its regions; then the
    // regions find their results without a new analysis.
    PianoDocument restored (false);
    restored.host.archive = doc.host.archive;
    restored.host.archiveID = doc.host.archiveID;
    ASSERT_TRUE (restored.host.restoreArchive());
    EXPECT_EQ (restored.host.records.unarchivingProgress.back(), 1.0f);
    const auto& groups = doc.model().getGroupTree();
    ASSERT_EQ (restored.model().getNumGroups(), groups.getNumChildren());

    for (int i = 0; i < groups.getNumChildren(); ++i)
        EXPECT_TRUE (restored.model().getGroupTree().getChild (i).isEquivalentTo (groups.getChild (i))) << i;

    OpenEditor editor (restored.controller());
    restored.addRegions();
    restored.model().requestMissingNoteLayers ("Piano");
    restored.model().requestMissingNoteLayers ("ClipTwo");
    EXPECT_FALSE (restored.controller().hasQueuedOrRunningTasks());

    const auto sameNotes = [] (const Notes& a, const Notes& b)
    {
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (const auto& x, const auto& y)
        {
            return x.pitchNumber == y.pitchNumber && x.startPosition == y.startPosition && x.noteDuration == y.noteDuration
                && x.volume == y.volume;
        });
    };

    for (auto [from, to] : { std::pair { doc.pianoRegion, restored.pianoRegion }, std::pair { doc.clipRegion, restored.clipRegion },
                             std::pair { doc.repeatRegion, restored.repeatRegion } })
    {
        const auto before = doc.notesOf (from);
        const auto after = restored.notesOf (to);
        ASSERT_TRUE (before.has_value() && after.has_value());
        EXPECT_TRUE (sameNotes (*before, *after));
        const auto original = doc.controller().getRegionResults (from);
        const auto copy = restored.controller().getRegionResults (to);
        ASSERT_TRUE (original != nullptr && copy != nullptr);
        ASSERT_EQ (copy->activations.count ("note"), 1u);
        EXPECT_EQ (copy->activations.at ("note")->rows, original->activations.at ("note")->rows);
        EXPECT_EQ (copy->referenceHz, original->referenceHz);
        EXPECT_EQ (copy->colour, original->colour);
    }

    // Damaged archives are refused, and what the document holds stays.
    const auto holdsEverything = [&]
    {
        for (auto* region : { restored.pianoRegion, restored.clipRegion, restored.repeatRegion })
            if (restored.controller().getRegionResults (region) == nullptr)
                return false;

        juce::String track ("ClipTwo");
        return restored.model().findGroupIndex (track) >= 0;
    };

    const auto whole = doc.host.archive;
    const auto withVersion = [&] (int version)
    {
        juce::MemoryBlock copy (whole);
        juce::ByteOrder::littleEndianInt (copy.getData());
        *static_cast<juce::int32*> (copy.getData()) = juce::ByteOrder::swapIfBigEndian ((juce::int32) version);
        return copy;
    };

    for (const auto& [name, damaged, truncateTo] : std::vector<std::tuple<const char*, juce::MemoryBlock, juce::int64>> {
             { "cut in the first record", whole, (juce::int64) whole.getSize() / 3 },
             { "cut at the end", whole, (juce::int64) whole.getSize() - 3 },
             { "unknown version", withVersion (6), -1 },
             { "version 0", withVersion (0), -1 } })
    {
        restored.host.archive = damaged;
        restored.host.archiveFaults.truncateTo = truncateTo;
        EXPECT_FALSE (restored.host.restoreArchive()) << name;
        EXPECT_TRUE (holdsEverything()) << name;
    }

    restored.host.archiveFaults.truncateTo = -1;
}

TEST (ZernoDocumentController, HostEditingWhileAnAnalysisRunsHoldsItsResultsBackUntilTheEditEnds)
{
    PianoDocument doc;
    OpenEditor editor (doc.controller());
    doc.model().requestMissingNoteLayers ("ClipTwo");
    ASSERT_TRUE (doc.controller().isAnalyzingNotes ("ClipTwo"));

    // The host edits for as long as the analysis takes: nothing is collected or started,
    // however often the timer fires.
    doc.host.beginEditing();
    support::pumpMessagesFor (3000);
    EXPECT_TRUE (doc.controller().isAnalyzingNotes ("ClipTwo"));
    EXPECT_EQ (doc.controller().getRegionResults (doc.clipRegion), nullptr);
    doc.host.endEditing();

    ASSERT_TRUE (doc.analyseAll());
    EXPECT_NE (doc.controller().getRegionResults (doc.clipRegion), nullptr);
    EXPECT_NE (doc.controller().getRegionResults (doc.repeatRegion), nullptr);
}

TEST (ZernoDocumentController, NoAnalysisWithoutAnOpenEditor)
{
    PianoDocument doc;
    doc.model().requestMissingNoteLayers ("Piano");
    EXPECT_FALSE (doc.controller().hasQueuedOrRunningTasks());
    EXPECT_FALSE (doc.host.getDocumentController()->isPlaybackRegionContentAvailable (doc.pianoRegion, ARAContentType::notes));

    // A host asking for notes is answered with an analysis, editor or not.
    doc.host.getDocumentController()->requestAudioSourceContentAnalysis (doc.clipSource, { ARAContentType::notes });
    EXPECT_TRUE (doc.controller().hasQueuedOrRunningTasks());
    EXPECT_TRUE (doc.host.getDocumentController()->isAudioSourceContentAnalysisIncomplete (doc.clipSource, ARAContentType::notes));
}

TEST (ZernoDocumentController, AModelChosenWhileARegionIsAnalysedReachesEveryRegionOfTheTrack)
{
    struct Case
    {
        const char* what;
        bool reanalyse;
    };

    const Case cases[] { { "with a re-analysis", true }, { "without a re-analysis request", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::WaitableEvent gate { true }, readArrived, nextGate { true }, nextReadArrived;
        PianoDocument doc (false, true);
        const OpenOnExit openGate { gate }, openNextGate { nextGate };
        OpenEditor editor (doc.controller());
        juce::String track ("Piano");
        const auto index = doc.model().findGroupIndex (track);
        doc.model().setPitchAlgoName (index, "general", false);

        auto* first = doc.host.addPlaybackRegion (doc.pianoModification, doc.piano, 0.0, 2.0);
        doc.model().requestMissingNoteLayers (track);
        ASSERT_TRUE (doc.analyseAll());
        const auto generalNotes = notesText (doc.notesOf (first));

        // A second region of the same audio, whose first analysis waits at the gate.
        auto* sameAudio = doc.host.addAudioSourceFromFile (clips.getChildFile ("general.wav"));
        doc.host.enableSamplesAccess (sameAudio, true);
        doc.host.setDuringAudioRead (sameAudio, [&] { readArrived.signal(); gate.wait(); });
        auto* second = doc.host.addPlaybackRegion (doc.host.addAudioModification (sameAudio), doc.piano, 4.0, 2.0);
        doc.model().requestMissingNoteLayers (track);
        ASSERT_TRUE (readArrived.wait (60000));

        doc.model().setPitchAlgoName (index, "grand piano", c.reanalyse);

        // The whole track's analysis after the stale one waits at its first read, of the first
        // region's audio: by then the stale one was collected, and must have stored nothing.
        doc.host.setDuringAudioRead (doc.pianoSource, [&] { nextReadArrived.signal(); nextGate.wait(); });
        gate.signal();
        ASSERT_TRUE (support::pumpMessagesUntil ([&]
        {
            doc.host.notifyModelUpdates();
            return nextReadArrived.wait (0);
        }, 120000));
        EXPECT_EQ (notesText (doc.notesOf (second)), "");
        nextGate.signal();
        ASSERT_TRUE (doc.analyseAll());

        const auto firstNotes = notesText (doc.notesOf (first));
        const auto secondNotes = notesText (doc.notesOf (second));
        ASSERT_NE (firstNotes, generalNotes) << "the two models must tell apart on this audio";

        // The same model again with nothing running gives the same notes.
        doc.model().reanalyseGroup (track);
        ASSERT_TRUE (doc.analyseAll());
        EXPECT_EQ (notesText (doc.notesOf (first)), firstNotes);
        EXPECT_EQ (notesText (doc.notesOf (second)), secondNotes);
    }
}
