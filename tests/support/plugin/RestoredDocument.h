#pragma once

#include "model/Identifiers.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "ui/editor/TestEditorView.h"

#include <memory>

namespace testsupport
{
/** A document restored from saved bytes (the plug-in state outside ARA, whose track is
    "Capture", or the ARA archive, whose track is "Bass"), with a view on it whose edited
    track is the restored one, analysed with "general". */
struct RestoredDocument
{
    RestoredDocument (bool ara, const juce::MemoryBlock& bytes)
    {
        if (ara)
        {
            host = std::make_unique<SimulatedAraHost> (ZernoAraFactory::getPlugInEntry());
            host->archive = bytes;
            host->archiveID = ZernoAraFactory::makeConfiguration().documentArchiveID;
            host->restoreArchive();
            state = &host->getSpecialisation<ZernoDocumentController>();
            track = "Bass";
        }
        else
        {
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
            state = processor.getNonAraGlobalState();
            track = "Capture";
        }

        model().setGroupString (groupIndex(), IDs::PitchAlgoName, "general");
        view = std::make_unique<testview::TestView> (processor, *state, ara);
        view->selectEditingTrack (track);
    }

    PitchModel& model() { return state->getPitchModel(); }
    int groupIndex() { auto name = track; return model().findGroupIndex (name); }
    bool notesEdited() { return model().getGroupBool (groupIndex(), IDs::NotesEdited); }

    ZernoPluginProcessor processor;
    std::unique_ptr<SimulatedAraHost> host;
    GlobalState* state = nullptr;
    juce::String track;
    std::unique_ptr<testview::TestView> view;
};
} // namespace testsupport
