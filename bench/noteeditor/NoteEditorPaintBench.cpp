/*
 * Measures full repaints of a NoteEditor holding one dense track. DenseTrackEditor builds the
 * editor with fixed-seed random notes, sparse activations and a random-alpha spectrogram. HOME
 * points at a fresh temporary folder, so AppSettings writes there. Its destructor frees the
 * editor, then the settings, then deletes the folder. One benchmark repaints an unchanged view
 * after a warm-up paint, and the other shifts a half-length visible range by one pixel of time
 * before each paint. Both draw into an off-screen image.
 */
#include "model/Identifiers.h"
#include "model/SongModelNonAra.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/settings/AppSettings.h"
#include "support/analysis/NoteListFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double songSeconds = 300.0;
constexpr int noteCount = 10000;
constexpr int width = 1600;
constexpr int height = 900;

/** A track spectrogram of a long region as the analysis draws it: 792 rows, one column per
    hop of 1024 samples at 48 kHz. */
class DenseSpectrogram : public SpectrogramBase
{
public:
    DenseSpectrogram() : SpectrogramBase ("Piano|take.wav:spec", (std::int32_t) 0xffc9ac5c)
    {
        // 300 s / (1024 / 48000) s = 14,062.5, which rounds to 14,063 columns.
        const auto columns = timeToColumn (songSeconds);
        image = std::make_shared<juce::Image> (juce::Image::ARGB, columns, NoteRows::numRows, false);
        juce::Random random (7);
        const juce::Image::BitmapData pixels (*image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < NoteRows::numRows; ++y)
            for (int x = 0; x < columns; ++x)
                pixels.setPixelColour (x, y, juce::Colour (0xffc9ac5c).withAlpha ((juce::uint8) random.nextInt (256)));
    }

    std::int32_t getNumRows() const override { return NoteRows::numRows; }
    std::int32_t getBinsPerSemitone() const override { return 9; }
    std::int32_t timeToColumn (double seconds) const override { return (std::int32_t) std::round (seconds / getColumnDuration()); }
    double getColumnDuration() const override { return 1024.0 / 48000.0; }
};

/** A note editor 1600 × 900 pixels showing all 300 s of one region with 10,000 notes (dense
    piano: 0.1 to 1.5 s long over the whole keyboard), its activations (88 × 12,500) and its
    spectrogram (14,063 × 792). Its settings live in a temporary home. */
struct DenseTrackEditor
{
    DenseTrackEditor()
    {
        home.createDirectory();
        // AppSettings is created only after HOME points at the temporary folder, which is why it
        // is a pointer made here rather than a member built earlier.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        settings = std::make_unique<AppSettings>();
        editor = std::make_unique<NoteEditor> (playHead, pitchModel, viewModel, songModel, *settings, commandManager,
                                               undoManager, keyboardState, true);

        viewModel.setTotalTimeRange ({ 0.0, songSeconds });
        viewModel.setVisibleTimeRange ({ 0.0, songSeconds });
        editor->setBounds (0, 0, width, height);
        editor->setVisible (true);

        auto result = std::make_shared<AAudioToPitch::OutputResults>();
        result->notes = std::make_shared<NoteEventList>();
        juce::Random random (42);

        for (int i = 0; i < noteCount; ++i)
        {
            // Starts go up to 298 s, so a note of at most 1.5 s ends by 299.5 s, inside the 300 s
            // region.
            const auto start = (float) (random.nextDouble() * (songSeconds - 2.0));
            // 21 + nextInt (88) gives pitches 21 to 108.
            auto note = testnotes::makeNote (start, start + 0.1f + 1.4f * random.nextFloat(), 21 + random.nextInt (88));
            note->velocity = random.nextFloat();
            result->notes->insert (std::move (note));
        }

        // 300 × 16000 / 384 = 12,500 columns.
        const auto columns = (int) (songSeconds * 16000.0 / 384.0);
        auto activations = std::make_shared<Block2d<float>> (88, columns);

        for (int r = 0; r < 88; ++r)
            for (int c = 0; c < columns; ++c)
                activations->getRow (r)[c] = random.nextFloat() < 0.05f ? random.nextFloat() : 0.0f;

        result->activations["note"] = activations;
        result->playbackEnd = result->sourceEnd = songSeconds;

        pitchModel.addGroup ("Piano", "Piano", 0xffc9ac5c);
        editor->addResultLayers ("Piano|take.wav", result, true, true);
        auto spectrogram = std::make_shared<DenseSpectrogram>();
        spectrogram->setPlaybackRange (0.0, songSeconds);
        spectrogram->setSourceRange (0.0, songSeconds);
        editor->addSpectrogramLayer ("Piano|take.wav", spectrogram, true);
    }

    ~DenseTrackEditor()
    {
        // The editor goes first because it was built with a reference to the settings, and both
        // are gone before the folder they write to is deleted.
        editor.reset();
        settings.reset();
        home.deleteRecursively();
    }

    void paint (juce::Image& target)
    {
        juce::Graphics g (target);
        editor->paintEntireComponent (g, true);
    }

    // getNonexistentChildFile picks a name that does not exist yet, so each scene starts from an
    // empty folder.
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zerno-bench-home", "");
    PlayHeadState playHead;
    // Members are built in declaration order, so playHead exists before viewModel takes its
    // address, and tree exists before pitchModel uses it.
    ViewModel viewModel { &playHead };
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel pitchModel { tree };
    SongModelNonAra songModel;
    std::unique_ptr<AppSettings> settings;
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<NoteEditor> editor;
};

// A repaint of the whole editor while the view stays where it is (the playhead, the
// mouse marker and edits repaint it this way).
void BM_NoteEditorPaintDenseTrack (benchmark::State& state)
{
    DenseTrackEditor scene;
    juce::Image target (juce::Image::ARGB, width, height, true);
    // One paint before timing keeps the one-time work of a first paint out of the measurement.
    scene.paint (target);

    for (auto _ : state)
    {
        scene.paint (target);
        benchmark::DoNotOptimize (target.getPixelAt (800, 450));
    }
}
BENCHMARK (BM_NoteEditorPaintDenseTrack)->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The same while the view scrolls by a pixel between paints (following the playhead),
// so nothing drawn before can be reused.
void BM_NoteEditorPaintDenseTrackScrolling (benchmark::State& state)
{
    DenseTrackEditor scene;
    scene.viewModel.setVisibleTimeRange ({ 0.0, songSeconds / 2.0 });
    juce::Image target (juce::Image::ARGB, width, height, true);
    auto start = 0.0;

    for (auto _ : state)
    {
        // Each step moves the 150 s window by 150 / 1600 = 0.09375 s, one pixel's worth. Once
        // start passes 149 s it wraps back to 0.
        start = start > songSeconds / 2.0 - 1.0 ? 0.0 : start + songSeconds / 2.0 / width;
        scene.viewModel.setVisibleTimeRange ({ start, start + songSeconds / 2.0 });
        scene.paint (target);
        benchmark::DoNotOptimize (target.getPixelAt (800, 450));
    }
}
BENCHMARK (BM_NoteEditorPaintDenseTrackScrolling)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace
