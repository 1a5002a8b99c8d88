// A track's edited notes stay protected while the host or the user adds to the track: a
// split or duplicated region copies the notes it shows, another clip or region gets an
// analysis of its own, and neither touches the edits elsewhere on the track. Only the
// user's own re-analysis, after answering YES, replaces the edits and so ends the
// protection, also in a project saved before its results arrive.

#include "model/Identifiers.h"
#include "support/MessageLoop.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"
#include "support/plugin/RestoredDocument.h"
#include "support/plugin/ScopedUserSettings.h"
#include "ui/editor/TestEditorView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using testnonara::clipResults;
using testnotes::noteAt;

/** The notes of a track's first part, from 0 s to 1 s. */
std::shared_ptr<AAudioToPitch::OutputResults> firstPartNotes()
{
    return clipResults (0.0, 1.0, { noteAt (0.1f, 0.4f, 40), noteAt (0.6f, 0.9f, 43) });
}

/** A track whose first part, from 0 s to 1 s, holds the user's edits or not, with a view
    editing it: the captured clip "a.wav" of the track "Capture" outside ARA, or a region
    of the track "Bass" in an ARA document with an editor open, so that the document
    analyses. Every part's audio is there to be analysed again. */
struct EditedTrack
{
    EditedTrack (bool ara, bool edited) : inAra (ara)
    {
        if (ara)
        {
            host = std::make_unique<SimulatedAraHost> (ZernoAraFactory::getPlugInEntry());
            host->addMusicalContext();
            sequence = host->addRegionSequence ("Bass");
            firstModification = addAraSource();
            firstRegion = host->addPlaybackRegion (firstModification, sequence, 0.0, 1.0);
            controller().storeRegionNoteLayer (controller().getRegionKey (firstRegion), "Bass", firstPartNotes());
            editor = std::make_unique<testara::OpenEditor> (controller());
            state = &controller();
            track = "Bass";
        }
        else
        {
            auto& capture = prepared.state();
            testnonara::writeClip (capture, "a.wav", 1.0);
            capture.storeClipResults ("a.wav", "Capture", firstPartNotes());
            capture.addClip ("Capture", "a.wav", 0.0, 1.0);
            state = &capture;
            track = "Capture";
        }

        model().setGroupString (groupIndex(), IDs::PitchAlgoName, "general");
        model().setNotesEdited (groupIndex(), edited);
        view = std::make_unique<testview::TestView> (prepared.processor, *state, ara);
        view->selectEditingTrack (track);
    }

    ZernoDocumentController& controller() { return host->getSpecialisation<ZernoDocumentController>(); }
    PitchModel& model() { return state->getPitchModel(); }
    int groupIndex() { auto name = track; return model().findGroupIndex (name); }
    bool notesEdited() { return model().getGroupBool (groupIndex(), IDs::NotesEdited); }
    juce::String layerKey (const ara::ARAPlaybackRegion* region) { return track + "|" + controller().getRegionKey (region); }

    /** A second clip captured, or a second region of other audio added, from 2 s to 3 s;
        its analysis starts. */
    void addPart()
    {
        if (inAra)
        {
            host->addPlaybackRegion (addAraSource(), sequence, 2.0, 1.0);
        }
        else
        {
            testnonara::writeClip (prepared.state(), "b.wav", 1.0);
            prepared.state().addClip ("Capture", "b.wav", 2.0, 1.0);
        }
    }

    /** addPart; true once its analysis is stored. */
    bool addAnalysedPart()
    {
        addPart();
        return waitForEveryPartsNotes();
    }

    /** Runs the message loop and the host's model updates until every part of the track
        has notes. */
    bool waitForEveryPartsNotes()
    {
        return support::pumpMessagesUntil ([this]
        {
            if (host != nullptr)
                host->notifyModelUpdates();

            for (const auto& key : model().getGroupLayerKeys (track))
                if (model().getLayer (key) == nullptr)
                    return false;

            return true;
        }, 120000);
    }

    /** What the host keeps of the project: the plug-in state, or the document's archive. */
    juce::MemoryBlock save()
    {
        if (! inAra)
            return testnonara::stateOf (prepared.processor);

        host->storeArchive();
        return host->archive;
    }

    bool inAra;
    testnonara::PreparedProcessor prepared;
    std::unique_ptr<SimulatedAraHost> host;
    std::unique_ptr<testara::OpenEditor> editor;
    GlobalState* state = nullptr;
    juce::String track;
    ara::ARARegionSequence* sequence = nullptr;
    ara::ARAAudioModification* firstModification = nullptr;
    ara::ARAPlaybackRegion* firstRegion = nullptr;
    std::unique_ptr<testview::TestView> view;

private:
    ara::ARAAudioModification* addAraSource()
    {
        auto* source = host->addAudioSource (testnonara::quietSine (1.0), 16000.0);
        host->enableSamplesAccess (source, true);
        return host->addAudioModification (source);
    }
};

/** The host splits the first region at 0.5 s inside one edit: it ends there, and a new
    region plays the rest of the same audio. */
ara::ARAPlaybackRegion* splitFirstRegion (EditedTrack& doc)
{
    doc.host->beginEditing();
    doc.host->updatePlaybackRegion (doc.firstRegion, [] (auto& p) { p.durationInPlaybackTime = p.durationInModificationTime = 0.5; });

    ara::ARAPlaybackRegionProperties rest;
    rest.startInPlaybackTime = rest.startInModificationTime = 0.5;
    rest.durationInPlaybackTime = rest.durationInModificationTime = 0.5;
    rest.regionSequence = doc.sequence;
    auto* second = doc.host->addPlaybackRegion (doc.firstModification, rest);
    doc.host->endEditing();
    return second;
}

/** The largest difference between two note matrices; infinite when their sizes differ. */
float largestDifference (const Block2d<float>& a, const Block2d<float>& b)
{
    if (a.rows != b.rows || a.cols != b.cols)
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (size_t i = 0; i < a.data.size(); ++i)
        largest = std::max (largest, std::abs (a.data[i] - b.data[i]));

    return largest;
}

/** The host copies the first region to 4 s (an Alt-drag). */
ara::ARAPlaybackRegion* duplicateFirstRegion (EditedTrack& doc)
{
    return doc.host->addPlaybackRegion (doc.firstModification, doc.sequence, 4.0, 1.0);
}
} // namespace

TEST (EditedNotes, ASplitOrDuplicatedRegionCopiesTheNotesAndLeavesTheTrackAsEditedAsItWas)
{
    const testsupport::ScopedUserSettings settings { { "AlgoName", "general" } };

    struct Case
    {
        const char* name;
        std::function<ara::ARAPlaybackRegion* (EditedTrack&)> hostEdit;
        bool edited;
        int copiedNotes;
    };

    const Case cases[] = {
        { "split, edited", splitFirstRegion, true, 1 },
        { "split, unedited", splitFirstRegion, false, 1 },
        { "duplicate, edited", duplicateFirstRegion, true, 2 },
        { "duplicate, unedited", duplicateFirstRegion, false, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditedTrack doc (true, c.edited);
        auto* copy = c.hostEdit (doc);

        // The new region shows a copy of the stored notes, not an analysis of its own.
        const auto copied = doc.model().getLayer (doc.layerKey (copy));
        ASSERT_NE (copied, nullptr);
        EXPECT_EQ ((int) copied->notes->byStart.size(), c.copiedNotes);
        EXPECT_FALSE (doc.controller().hasQueuedOrRunningTasks());
        EXPECT_EQ (doc.notesEdited(), c.edited);

        doc.view->changeAlgo ("grand piano");
        EXPECT_EQ (doc.view->getConfirmationWindow() != nullptr, c.edited);
        EXPECT_EQ (doc.model().getGroupString (doc.groupIndex(), IDs::PitchAlgoName), c.edited ? "general" : "grand piano");

        if (c.edited)
        {
            ASSERT_TRUE (doc.view->answerQuestion ("No"));
        }
    }
}

TEST (EditedNotes, AnotherPartsAnalysisLeavesTheEditsProtectedUntilTheUserAnalysesAgain)
{
    const testsupport::ScopedUserSettings settings { { "AlgoName", "general" } };

    struct Case
    {
        const char* name;
        bool ara;
        bool byAnotherModel; // otherwise Re-analyze
        bool savedBeforeTheResults;
    };

    const Case cases[] = {
        { "state, another model, saved while analysing", false, true, true },
        { "state, Re-analyze, saved while analysing", false, false, true },
        { "state, another model, saved afterwards", false, true, false },
        { "archive, another model, saved while analysing", true, true, true },
        { "archive, Re-analyze, saved while analysing", true, false, true },
        { "archive, another model, saved afterwards", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditedTrack doc (c.ara, true);
        ASSERT_TRUE (doc.addAnalysedPart());
        EXPECT_TRUE (doc.notesEdited()) << "the first part's edits are untouched";

        if (c.byAnotherModel)
            doc.view->changeAlgo ("grand piano");
        else
            doc.view->analyzeSelectedTrack();

        ASSERT_NE (doc.view->getConfirmationWindow(), nullptr);
        ASSERT_TRUE (doc.view->answerQuestion ("Yes"));
        EXPECT_FALSE (doc.notesEdited());

        juce::MemoryBlock saved;

        if (c.savedBeforeTheResults)
        {
            ASSERT_EQ (doc.model().getLayer (doc.model().getGroupLayerKeys (doc.track).front()), nullptr)
                << "the re-analysis' results are still to come";
            saved = doc.save();
        }

        ASSERT_TRUE (doc.waitForEveryPartsNotes());
        EXPECT_FALSE (doc.notesEdited());

        if (! c.savedBeforeTheResults)
            saved = doc.save();

        testsupport::RestoredDocument restored (c.ara, saved);
        ASSERT_GE (restored.groupIndex(), 0);
        EXPECT_FALSE (restored.notesEdited());
    }
}

TEST (EditedNotes, AStateSavedBeforeItsClipsAreAnalysedKeepsThemAndTheyAreAnalysedWithTheTracksModel)
{
    const testsupport::ScopedUserSettings settings { { "AlgoName", "general" } };

    struct Case
    {
        const char* name;
        bool analyseAgain; // YES to another model; otherwise the second clip's first analysis
        const char* model;
    };

    const Case cases[] = {
        { "saved while the edited track is analysed again with another model", true, "grand piano" },
        { "saved while a new clip is analysed for the first time", false, "general" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditedTrack doc (false, c.analyseAgain);

        if (c.analyseAgain)
        {
            ASSERT_TRUE (doc.addAnalysedPart());
            doc.view->changeAlgo (c.model);
            ASSERT_TRUE (doc.view->answerQuestion ("Yes"));
        }
        else
        {
            doc.addPart();
        }

        ASSERT_EQ (doc.model().getLayer ("Capture|b.wav"), nullptr) << "saved before the analysis ends";
        const auto saved = doc.save();
        ASSERT_TRUE (doc.waitForEveryPartsNotes());

        // Another model for new tracks since: the restored track keeps its own.
        const testsupport::ScopedUserSettings newTracksModel { { "AlgoName", "guitar dist" } };
        ZernoPluginProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        auto& state = *restored.getNonAraGlobalState();
        auto& model = state.getPitchModel();

        const auto* clips = state.getClips ("Capture");
        ASSERT_NE (clips, nullptr);
        ASSERT_EQ (clips->size(), 2u);

        ASSERT_TRUE (support::pumpMessagesUntil ([&]
        {
            for (const auto& key : state.getClipKeys ("Capture"))
                if (model.getLayer (key) == nullptr)
                    return false;

            return true;
        }, 120000));

        auto name = juce::String ("Capture");
        const auto index = model.findGroupIndex (name);
        EXPECT_EQ (model.getGroupString (index, IDs::PitchAlgoName), c.model);
        EXPECT_FALSE (model.getGroupBool (index, IDs::NotesEdited));

        // Each clip is back at its place with what the saving instance's analysis gave for
        // the same audio: the track's model ran.
        const auto originals = doc.prepared.state().getClips ("Capture");

        for (size_t i = 0; i < clips->size(); ++i)
        {
            const auto& clip = *(*clips)[i];
            SCOPED_TRACE (clip.name);
            EXPECT_EQ (clip.name, (*originals)[i]->name);
            EXPECT_EQ (clip.start, (*originals)[i]->start);
            EXPECT_EQ (clip.end, (*originals)[i]->end);

            const auto layer = model.getLayer ("Capture|" + clip.name);
            const auto original = doc.model().getLayer ("Capture|" + clip.name);
            EXPECT_EQ (layer->playbackStart, original->playbackStart);
            EXPECT_EQ (layer->playbackEnd, original->playbackEnd);
            EXPECT_EQ (layer->notes->byStart.size(), original->notes->byStart.size());
            // A saved matrix comes back in steps of 1/255.
            EXPECT_LT (largestDifference (*layer->activations.at ("note"), *original->activations.at ("note")), 0.005f);
        }
    }
}
