/*
 * Runs the real analysis on the bundled piano recording and checks how the note editor draws the
 * result, writing snapshot images along the way. SetUp reads the file, transcribes it with the
 * grand piano model and shifts the notes earlier. It then computes a spectrogram layer, stores
 * both layers in the pitch model under this track and shows them; only after that does it size the
 * editor and set the time ranges. The single test checks the fitted view, the layer count and fill
 * state, a pixel and hit-test inside one note, and the child component added when analysis
 * restarts.
 */
#include "analysis/algorithm/NoteLatency.h"
#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/algorithm/ReaderAnalysisCallbacks.h"
#include "analysis/spectrogram/SpectrogramLayerComputation.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace noteeditortest;

namespace
{
// Read from the source tree; SetUp fails at once if no reader can be made for it.
const auto pianoExample = testsupport::sourceDirectory().getChildFile ("resources/examples/piano-example.flac");
constexpr juce::uint32 pianoColour = 0xffc9ac5c;

/** The bundled piano example as the plug-in analyses a captured clip: the real "grand piano"
    model, the notes moved back by the model's lead-in, and the constant-Q spectrogram. */
struct PianoRollSnapshotTest : public NoteEditorFixture
{
    void SetUp() override
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (pianoExample));
        ASSERT_NE (reader, nullptr);
        // Clip length in seconds is samples divided by sample rate, and it sets the ranges of both
        // layers and of the view.
        length = (double) reader->lengthInSamples / reader->sampleRate;

        OvfProcessingAlgorithm algorithm;
        ASSERT_TRUE (algorithm.loadModel ("grand piano"));
        ReaderAnalysisCallbacks callbacks (*reader);
        auto result = algorithm.process (callbacks, 0, reader->lengthInSamples, reader->sampleRate,
                                         (int) reader->numChannels, nullptr, true);
        ASSERT_NE (result->notes, nullptr);
        // Shifts every note back by the 0.048 s lead-in described above.
        moveNotesEarlier (*result->notes, 0.048f);
        // The whole clip plays from 0, so playback end and source end both equal its length.
        result->playbackEnd = result->sourceEnd = length;

        SpectrogramLayerComputation spectrogramStep;
        // The key follows the track|source:kind form, with spec for the spectrogram beside the
        // midi note layer.
        spectrogramStep.layerKey = juce::String (track) + "|piano-example.flac:spec";
        spectrogramStep.colour = (std::int32_t) pianoColour;
        ReaderAnalysisCallbacks spectrogramCallbacks (*reader);
        auto spectrogram = spectrogramStep.compute (spectrogramCallbacks, reader->lengthInSamples, reader->sampleRate,
                                                    (int) reader->numChannels);
        ASSERT_NE (spectrogram, nullptr);
        spectrogram->setPlaybackRange (0.0, length);
        spectrogram->setSourceRange (0.0, length);

        pitchModel.setAlgorithmName ("grand piano");
        pitchModel.addGroup (track, track, pianoColour);
        controller.regionKeys[track] = { juce::String (track) + "|piano-example.flac" };
        pitchModel.storeNoteLayer ({ "piano-example.flac", track, 1, 0 }, result);
        pitchModel.storeSpectrogramLayer ({ "piano-example.flac", track, 1, 1 }, spectrogram);
        pitchModel.setGroupBool (trackIndex (track), IDs::ShowNotes, true);
        pitchModel.setGroupBool (trackIndex (track), IDs::ShowSpectrogram, true);

        // Size and time ranges are set after the layers are stored, and the view spans the whole
        // clip.
        editor.setSize (1600, 700);
        viewModel.setTotalTimeRange ({ 0.0, length });
        viewModel.setVisibleTimeRange ({ 0.0, length });
        editor.setEditingTrack (track);
    }

    double length = 0.0;
};
} // namespace

TEST_F (PianoRollSnapshotTest, TheTranscribedExampleIsDrawnAsAPianoRoll)
{
    const auto layer = noteLayer (juce::String (track) + "|piano-example.flac:midi");
    ASSERT_NE (layer, nullptr);
    const auto& notes = layer->getNoteList()->byStart;
    ASSERT_GT (notes.size(), 20u);
    EXPECT_EQ (editor.getShownLayers().size(), 3u) << "notes, activations and spectrogram";
    EXPECT_TRUE (editor.hasSpectrogramLayer());
    // While other layers are shown the note layer is not filled; once it is the only one shown, it
    // is.
    EXPECT_FALSE (layer->isFilled());

    // The view was fitted to the notes: every note's rows are visible.
    const auto rows = editor.getViewRect();

    // A note spans nine rows from firstRowOf, so its first row and the row nine below must both
    // lie inside the view rect.
    for (const auto& note : notes)
    {
        EXPECT_GE (NoteRows::firstRowOf (note->pitch), rows.getY());
        EXPECT_LE (NoteRows::firstRowOf (note->pitch) + 9, rows.getBottom());
    }

    writeSnapshot (paintToImage (editor), "piano-example-spectrogram-activations-notes");

    // Notes alone, filled, with a few selected.
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::spectrogramKind, false);
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::pitchKind, false);
    ASSERT_EQ (editor.getShownLayers().size(), 1u);
    EXPECT_TRUE (layer->isFilled());

    // Every fifth note is selected, starting at index 0: 0, 5, 10 and so on.
    for (size_t i = 0; i < notes.size(); i += 5)
        layer->selectNote (notes[i].get(), false);

    const auto image = paintToImage (editor);
    writeSnapshot (image, "piano-example-notes-selected");

    // Inside an unselected note, away from its centred label, is the note colour.
    const auto& probe = **std::max_element (notes.begin() + 1, notes.begin() + 5, [] (const auto& a, const auto& b)
                                            { return a->endTime - a->startTime < b->endTime - b->startTime; });
    // The probe is the longest of notes 1 to 4, none of which is selected. Two pixels past its
    // start in playback time (the time offset added) and 4.5 rows into its nine-row height lands
    // inside it.
    const auto x = juce::roundToInt (editor.timeToX (probe.startTime + layer->getTimeOffset()) + 2);
    const auto y = juce::roundToInt (editor.rowToY (NoteRows::firstRowOf (probe.pitch) + 4.5));
    EXPECT_EQ (image.getPixelAt (x, y), layer->getColour());
    EXPECT_EQ (layer->getNoteAt ({ x, y }), &probe);

    // Zoomed into the first four seconds while the notes are analysed again.
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::pitchKind, true);
    viewModel.setVisibleTimeRange ({ 0.0, 4.0 });
    pitchModel.notifyAnalysisStarted ("AudioToMidi", track);
    // Starting an analysis adds one child component, the gauge named in the snapshot.
    EXPECT_EQ (editor.getNumChildComponents(), 1);
    writeSnapshot (paintToImage (editor), "piano-example-zoomed-with-gauge");
}
