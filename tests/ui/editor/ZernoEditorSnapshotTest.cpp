/*
 * Writes snapshot images of the whole editor window in two settings. Outside ARA, the window is
 * shot before and after a piano example is played through a simulated transport, captured and
 * transcribed. Inside a simulated ARA host, it is shot after the document is analysed. snapshotOf
 * fixes the size and pumps messages before rendering. showsNotes is the condition each test waits
 * on before its final snapshot.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/MessageLoop.h"
#include "support/TransportPlayHead.h"
#include "support/PianoExample.h"
#include "support/PlayThrough.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include <gtest/gtest.h>

namespace editorsnapshottest
{
using testsupport::readPianoExample;

// Samples per block, used for both prepareToPlay and the playthrough.
constexpr int blockSize = 512;

/** The window as the host shows it, after the views' first refresh. */
juce::Image snapshotOf (ZernoEditor& editor)
{
    editor.setSize (1400, 760);
    // Lets the views refresh at the new size before the image is taken.
    support::pumpMessagesFor (400);
    return editor.createComponentSnapshot (editor.getLocalBounds());
}

bool showsNotes (const ZernoEditor& editor)
{
    const auto* noteEditor = editor.getView()->getNoteEditor();
    // True only when a note editor exists, shows at least one layer and is enabled.
    return noteEditor != nullptr && ! noteEditor->getShownLayers().empty() && noteEditor->isEnabled();
}

TEST (ZernoEditorSnapshot, ACapturedAndTranscribedTrackOutsideAra)
{
    double rate = 0.0;
    const auto piano = readPianoExample (rate);
    ASSERT_GT (piano.getNumSamples(), 0);

    testsupport::TransportPlayHead transport (rate, 100.0);
    ZernoPluginProcessor processor;
    processor.setPlayHead (&transport);
    processor.prepareToPlay (rate, blockSize);

    {
        ZernoEditor editor (processor);
        auto& view = *editor.getView();
        noteeditortest::writeSnapshot (snapshotOf (editor), "editor-non-ara-before-capturing");
        view.setCapturing (true);

        testsupport::playThrough (processor, piano, transport, blockSize);
        view.setCapturing (false);
        // Transcription after capturing is given a far longer wait than the ARA analysis below.
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return showsNotes (editor); }, 300000));
        noteeditortest::writeSnapshot (snapshotOf (editor), "editor-non-ara-transcribed");
    }

    // transport is a local, so the processor's pointer to it is cleared before the test ends.
    processor.setPlayHead (nullptr);
}

TEST (ZernoEditorSnapshot, ATranscribedRegionSequenceInAnAraHost)
{
    testara::PianoDocument document;
    // The host's song: 120 bpm in 4/4, so the ruler and the grid show bars.
    document.host.setMusicalContent (document.host.getDocument()->getMusicalContexts().front(),
                                     { std::vector<ara::ARAContentTempoEntry> { { 0.0, 0.0 }, { 2.0, 4.0 } },
                                       std::vector<ara::ARAContentBarSignature> { { 4, 4, 0.0 } }, std::nullopt });
    ZernoPluginProcessor processor;
    ASSERT_TRUE (document.host.bind (processor));
    // Stored before the editor opens, so the view starts on Piano.
    processor.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, "Piano", nullptr);

    {
        ZernoEditor editor (processor);
        ASSERT_TRUE (editor.isAraMode());
        ASSERT_TRUE (document.analyseAll());
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return showsNotes (editor); }, 10000));
        noteeditortest::writeSnapshot (snapshotOf (editor), "editor-ara-transcribed");
    }
}
} // namespace editorsnapshottest
