/*
 * Renders the ARA and the non-ARA workspaces over real transcribed piano audio, writes each
 * picture as a snapshot and checks pixels. The strip must show a waveform, and hiding the notes
 * layer must change the note editor. Each test waits for the analysis to produce notes and for the
 * waveform thumbnail to finish loading before it paints, so the picture is complete. The non-ARA
 * test first writes a trimmed WAV into a temporary capture folder, as a capture would leave it,
 * adds it as a clip, and also pictures the capture overlay's two states.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/thumbnails/ClipThumbnailCache.h"
#include "plugin/thumbnails/WaveformCache.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "ui/workspaces/WorkspaceComponent.h"
#include "ui/workspaces/WorkspaceComponentNonAra.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace noteeditortest;

namespace
{
/** How many pixels of the area have exactly this colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Walks the area as a half-open rectangle: the left and top edges are included, the right and
    // bottom excluded.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

/** How many pixels of the area differ from its top-left pixel. */
int countVaried (const juce::Image& image, juce::Rectangle<int> area)
{
    // Counts all pixels minus those matching the top-left one, so a plain fill gives 0.
    const auto first = image.getPixelAt (area.getX(), area.getY());
    return area.getWidth() * area.getHeight() - countPixels (image, area, first);
}

/** How many pixels of the area differ between two images. */
int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Compares pixel by pixel; both images must cover the whole area.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

/** A fresh folder in the system's temporary folder, deleted with its contents. */
struct TemporaryFolder
{
    TemporaryFolder() { file.createDirectory(); }
    ~TemporaryFolder() { file.deleteRecursively(); }

    // getNonexistentChildFile picks a name not yet in use, so each fixture gets a folder of its
    // own.
    const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("workspace-snapshot", {});
};

/** Writes up to the first maxSeconds of an audio file as a 16-bit WAV; the seconds
    written, 0 when nothing could be. */
double writeWav (const juce::File& from, const juce::File& to, double maxSeconds)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (from));

    // An unreadable or unknown file gives 0 s, which the caller asserts against.
    if (reader == nullptr)
        return 0.0;

    // Takes the shorter of maxSeconds and the file: an 8 s limit on a 44.1 kHz file gives 352800
    // samples, unless the file has fewer.
    const auto samples = (int) std::min ((juce::int64) (maxSeconds * reader->sampleRate), reader->lengthInSamples);
    juce::AudioBuffer<float> audio ((int) reader->numChannels, samples);
    reader->read (&audio, 0, samples, 0, true, true);

    juce::WavAudioFormat wav;
    // Writes 16-bit WAV at the reader's sample rate and channel count.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (to), reader->sampleRate,
                                                                          reader->numChannels, 16, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, samples))
        return 0.0;

    // Returns the seconds actually written, e.g. 352800 / 44100 = 8.
    return samples / reader->sampleRate;
}
} // namespace

// Transcribes the piano document's region through ARA, shows Piano as the editing track with that
// region selected, and checks that the region's notes are the active layer.
TEST (WorkspaceSnapshotTest, TheAraWorkspaceShowsTheTranscribedHostTrack)
{
    const auto lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    testara::PianoDocument document;
    testara::OpenEditor open (document.controller());
    auto& controller = document.controller();
    auto& pitchModel = controller.getPitchModel();
    // Notes for Piano are requested before analysis, so analyseAll produces the layer the editor
    // edits.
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

    // The region key picks which layer becomes active; the check below compares it with the second
    // part of the layer's key.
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
    // Waits for the thumbnail to load fully, so the painted strip holds the waveform.
    ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));

    const auto image = paintToImage (workspace);
    writeSnapshot (image, "workspace-ara");

    const auto strip = workspace.getWaveformsView().getBounds();
    // The area is reduced by 2 to keep the border out. More than ten varied pixels per column on
    // average means a waveform, not a flat fill.
    EXPECT_GT (countVaried (image, strip.reduced (2)), strip.getWidth() * 10) << "the region's waveform";

    // The notes are what changes in the note editor when their layer is hidden.
    const auto notesKey = editor->getActiveLayer()->key;
    // Hiding only the notes layer and painting again isolates the notes: the editor area must
    // change and the strip must not.
    editor->hideLayer (notesKey);
    const auto withoutNotes = paintToImage (workspace);
    EXPECT_GT (countDifferent (image, withoutNotes, editor->getBounds()), 500) << "notes drawn";
    EXPECT_EQ (countDifferent (image, withoutNotes, strip), 0);
    EXPECT_EQ (workspace.getTrackHeader()->getTrackName(), "Piano");
}

TEST (WorkspaceSnapshotTest, TheNonAraWorkspaceShowsTheTranscribedCapture)
{
    const auto lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    const TemporaryFolder folder;
    const auto& captureFolder = folder.file;
    auto state = NonAraGlobalState::create();
    state->getSettings().setCaptureFolder (captureFolder);

    // The piano example as a capture would leave it: a WAV file in the capture folder.
    const auto length = writeWav (testara::examples.getChildFile ("piano-example.flac"), captureFolder.getChildFile ("piano-take.wav"), 8.0);
    ASSERT_GT (length, 0.0);
    state->addTrack ("Track");
    // The clip starts at 1 s, so the timeline should end at 1 + length + 1.
    state->addClip ("Track", "piano-take.wav", 1.0, length);
    // Adding the clip starts its analysis, and the layer keyed by track and file name appears once
    // that is done.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return state->getPitchModel().getLayer ("Track|piano-take.wav") != nullptr; }, 180000));

    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    WorkspaceComponentNonAra workspace { playHead, viewModel, state->getPitchModel(), *state->getSongModel(), state->getSettings(),
                                         state->getClipThumbnailCache(), *state, commandManager, undoManager,
                                         state->getKeyboardState() };
    workspace.setSize (1200, 700);
    workspace.setVisible (true);
    workspace.setEditingTrack ("Track", {});
    viewModel.setVisibleTimeRange ({ 0.0, 10.0 });

    auto* row = workspace.findTrackView ("Track");
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumClipViews(), 1);
    // The thumbnail cache is keyed by the clip file's full path.
    const auto clipPath = captureFolder.getChildFile ("piano-take.wav").getFullPathName();
    auto* thumbnail = state->getClipThumbnailCache().findThumbnail (clipPath);
    ASSERT_NE (thumbnail, nullptr);
    ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));
    EXPECT_TRUE (row->getClipView (0).hasAudio());

    auto* editor = workspace.getNoteEditor();
    // The notes layer's key is the clip layer's key with ":midi" appended.
    const auto notesKey = juce::String ("Track|piano-take.wav:midi");
    ASSERT_NE (editor->findLayer (notesKey), nullptr);
    EXPECT_EQ (viewModel.getTotalTimeRange().getEnd(), 1.0 + length + 1.0);

    const auto image = paintToImage (workspace);
    writeSnapshot (image, "workspace-nonara");
    const auto strip = workspace.getWaveformsView().getBounds();
    EXPECT_GT (countVaried (image, strip.reduced (2)), strip.getWidth() * 10) << "the clip's waveform";

    editor->hideLayer (notesKey);
    const auto withoutNotes = paintToImage (workspace);
    EXPECT_GT (countDifferent (image, withoutNotes, editor->getBounds()), 500) << "notes drawn";

    // The cover while a capture runs after the host started.
    juce::AudioPlayHead::PositionInfo playing;
    playing.setIsPlaying (true);
    playHead.update (playing, false);
    workspace.showCaptureOverlay (true, true);
    writeSnapshot (paintToImage (workspace), "workspace-nonara-capturing");
    workspace.showCaptureOverlay (true, false);
    writeSnapshot (paintToImage (workspace), "workspace-nonara-instructions");
}
