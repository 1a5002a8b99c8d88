// The editor window in an ARA host, with the processor bound to a simulated host's
// document in this process: the host's region sequences are the editor's tracks, the
// edited track's notes are drawn when the window opens, and a note moved with the mouse
// reaches the host through the note content of its region.

#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoEditorViewBase.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"

#include "support/MessageLoop.h"
#include "support/gui/ComponentSearch.h"
#include "support/gui/DrawnNotes.h"
#include "support/gui/EditorWindow.h"
#include "support/gui/SyntheticMouse.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using testsupport::ShownNote;

juce::StringArray itemsOf (juce::ComboBox& combo)
{
    juce::StringArray items;

    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i));

    return items;
}

TEST (AraEditorEndToEnd, RegionsAreTracksTheEditedTracksNotesAreDrawnAndAMovedNoteReachesTheHost)
{
    testara::PianoDocument doc;
    ZernoPluginProcessor processor;
    ASSERT_TRUE (doc.host.bind (processor));

    testsupport::EditorWindow window (processor);
    auto& view = window.view();
    ASSERT_TRUE (view.isAraView());
    EXPECT_EQ (view.getEditingTrack().toStdString(), "Piano") << "the first region sequence no editor edits";

    auto* selector = testsupport::findComponent<TrackSelectorToolbarItem> (view);
    ASSERT_NE (selector, nullptr);
    auto* tracks = testsupport::findComponent<juce::ComboBox> (*selector);
    ASSERT_NE (tracks, nullptr);
    EXPECT_EQ (itemsOf (*tracks).joinIntoString ("; ").toStdString(), "Piano; ClipTwo; " + juce::String (TrackSelectorToolbarItem::noTrackText).toStdString());
    EXPECT_EQ (tracks->getText().toStdString(), "Piano");

    // With the editor open the document analyses its regions; the edited track's notes show.
    ASSERT_TRUE (doc.analyseAll());
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return window.noteLayer() != nullptr; }));
    support::pumpMessagesFor (400);
    auto& noteEditor = *view.getNoteEditor();
    auto* layer = window.noteLayer();
    const auto analysed = testsupport::shownNotes (*layer);
    ASSERT_GE (analysed.size(), 5u);

    const auto drawn = testsupport::countDrawnNotes (noteEditor, *layer, layer->getColour());
    EXPECT_GE (drawn.inside, 5);
    EXPECT_EQ (drawn.drawn, drawn.inside);

    const auto before = doc.notesOf (doc.pianoRegion);
    ASSERT_TRUE (before.has_value());
    ASSERT_EQ (before->size(), analysed.size()) << "the host reads the notes the editor shows";

    // A note moved two semitones up with the mouse.
    const auto moved = testsupport::findMovableNote (noteEditor, *layer, 24, 2);
    ASSERT_TRUE (moved.has_value());
    const auto area = testsupport::noteArea (noteEditor, *layer, *moved).toFloat();
    const auto up = (float) (2.0 * noteEditor.getSemitoneHeight());
    testsupport::SyntheticMouse (noteEditor).drag (area.getCentre(), { area.getCentre().translated (0.0f, -up) });
    ASSERT_EQ (view.getUndoManager().getUndoDescription(), "Move Note");
    const auto edited = testsupport::shownNotes (*layer);
    ASSERT_TRUE (testsupport::movedBy (analysed, edited, *moved, 2, 0.2f));

    const auto noticesBefore = doc.host.records.noticesFor (doc.pianoRegion).size();
    support::pumpMessagesFor (50);
    doc.host.notifyModelUpdates();
    EXPECT_GT (doc.host.records.noticesFor (doc.pianoRegion).size(), noticesBefore) << "the host heard that the region's notes changed";

    // The region plays its source from 0 s at 0 s: the host's notes are the editor's.
    const auto after = doc.notesOf (doc.pianoRegion);
    ASSERT_TRUE (after.has_value());
    std::vector<ShownNote> heard;

    for (const auto& n : *after)
        heard.push_back ({ n.pitchNumber, (float) n.startPosition, (float) (n.startPosition + n.noteDuration) });

    ASSERT_EQ (heard.size(), edited.size());
    std::sort (heard.begin(), heard.end());
    auto shown = edited;
    std::sort (shown.begin(), shown.end());

    for (size_t i = 0; i < heard.size(); ++i)
    {
        EXPECT_EQ (heard[i].pitch, shown[i].pitch) << i;
        EXPECT_NEAR (heard[i].start, shown[i].start, 1.0e-3f) << i;
        EXPECT_NEAR (heard[i].end, shown[i].end, 1.0e-3f) << i;
    }
}
} // namespace
