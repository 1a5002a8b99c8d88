/*
 * Renders the ARA workspace for an analysed piano document and checks that the host track's
 * waveform and its transcribed notes both appear. A WorkspaceComponent is built from the document
 * controller's models and caches, pointed at the piano region, and painted only after the waveform
 * thumbnail has fully loaded. Pixel-counting helpers then compare areas of two painted images, one
 * with the notes and one after their layer is hidden. The note editor must change between them
 * while the waveform strip must not.
 */
#include "noteeditor/NoteEditorFixture.h"
#include "noteeditor/NoteLayer.h"
#include "plugin/WaveformCache.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "ui/WorkspaceComponent.h"

using namespace noteeditortest;

namespace
{
/** How many pixels of the area have exactly this colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    // Counts exact colour matches over the half-open area, so the right and bottom edges are left
    // out.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

/** How many pixels of the area differ from its top-left pixel. */
int countVaried (const juce::Image& image, juce::Rectangle<int> area)
{
    // Measures each pixel against the area's top-left pixel, so a uniform area gives 0. The area
    // must lie inside the image.
    const auto first = image.getPixelAt (area.getX(), area.getY());
    return area.getWidth() * area.getHeight() - countPixels (image, area, first);
}

/** How many pixels of the area differ between two images. */
int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
} // namespace

TEST (WorkspaceSnapshotTest, TheAraWorkspaceShowsTheTranscribedHostTrack)
{
    const auto lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    testara::PianoDocument document;
    testara::OpenEditor open (document.controller());
    auto& controller = document.controller();
    auto& pitchModel = controller.getPitchModel();
    pitchModel.requestMissingNoteLayers ("Piano");
    ASSERT_TRUE (document.analyseAll());

    ara::ARAEditorView editorView { document.host.getDocumentController() };
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    WorkspaceComponent workspace { editorView, *document.host.getDocument(), playHead, viewModel, pitchModel,
                                   *controller.getSongModel(), controller.getSettings(), controller.getWaveformCache(),
                                   commandManager, undoManager, controller.getKeyboardState() };
    workspace.setSize (1200, 700);
    workspace.setVisible (true);

    const auto regionKey = controller.getRegionKey (document.pianoRegion);
    workspace.setEditingTrack ("Piano", regionKey);
    viewModel.setVisibleTimeRange ({ 0.0, 9.0 });

    auto* editor = workspace.getNoteEditor();
    ASSERT_NE (editor->getActiveLayer(), nullptr) << "the selected region's notes are the ones edited";
    EXPECT_EQ (PitchModel::splitLayerKey (editor->getActiveLayer()->key)[1], regionKey);
    EXPECT_GE (editor->getActiveLayer()->getNoteList()->byStart.size(), 8u);
    EXPECT_EQ (viewModel.getTotalTimeRange(), juce::Range<double> (0.0, 9.0)) << "the region's 8 s and one more";

    auto* thumbnail = controller.getWaveformCache().findThumbnail (document.pianoSource);
    ASSERT_NE (thumbnail, nullptr);
    // Painting before the thumbnail has loaded could leave the strip without a waveform and fail
    // the check below.
    ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));

    const auto image = paintToImage (workspace);
    writeSnapshot (image, "workspace-ara");

    const auto strip = workspace.getWaveformsView().getBounds();
    // The strip is inset by 2 px on every side. It must have at least as many varied pixels as ten
    // full rows of the strip.
    EXPECT_GT (countVaried (image, strip.reduced (2)), strip.getWidth() * 10) << "the region's waveform";

    // The notes are what changes in the note editor when their layer is hidden.
    const auto notesKey = editor->getActiveLayer()->key;
    editor->hideLayer (notesKey);
    const auto withoutNotes = paintToImage (workspace);
    EXPECT_GT (countDifferent (image, withoutNotes, editor->getBounds()), 500) << "notes drawn";
    // Hiding the notes must leave the waveform strip pixel-identical, so the notes are drawn only
    // inside the editor.
    EXPECT_EQ (countDifferent (image, withoutNotes, strip), 0);
    EXPECT_EQ (workspace.getTrackHeader()->getTrackName(), "Piano");
}
