// The built bundle's editor as a host opens it and a user works in it: what the editor
// shows is read from the X server's screen and the mouse and keys go through the server,
// since the plug-in's components live in its own module. The screenshot tool is checked
// here too.

#include "DirectVst3Processing.h"
#include "EditorDriver.h"
#include "HostedPlugin.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace
{
constexpr int blockSize = 512;
// Waits for what the editor must show go on until only a hang would keep it away.
constexpr auto hangGuardMs = pluginhost::EditorDriver::hangGuardMilliseconds;
const juce::Colour noteColour (0xff17c4a0);
const juce::Colour waveformColour (0xffb05fc0);

/** How the editor draws a selected note of that colour. */
juce::Colour selectedNoteColour (juce::Colour c)
{
    return juce::Colour::fromHSV (c.getHue(), c.getSaturation(), 0.8f, 1.0f);
}

/** Where the picture shows notes, selected or not; the grid's lines are drawn faintly over
    them. */
std::set<std::pair<int, int>> notePixels (const juce::Image& image)
{
    std::set<std::pair<int, int>> pixels;

    for (const auto colour : { noteColour, selectedNoteColour (noteColour) })
        pluginhost::forEachPixelOf (image, colour, image.getBounds(), [&] (int x, int y) { pixels.insert ({ x, y }); }, 48);

    return pixels;
}

/** The bounds of the areas of note-coloured pixels that touch one another. */
std::vector<juce::Rectangle<int>> noteBlobs (const juce::Image& image)
{
    auto remaining = notePixels (image);
    std::vector<juce::Rectangle<int>> blobs;

    while (! remaining.empty())
    {
        std::vector<std::pair<int, int>> open { *remaining.begin() };
        remaining.erase (remaining.begin());
        juce::Rectangle<int> bounds (open.front().first, open.front().second, 1, 1);

        while (! open.empty())
        {
            const auto [x, y] = open.back();
            open.pop_back();
            bounds = bounds.getUnion ({ x, y, 1, 1 });

            for (const auto& next : { std::pair { x + 1, y }, std::pair { x - 1, y }, std::pair { x, y + 1 }, std::pair { x, y - 1 } })
                if (remaining.erase (next) > 0)
                    open.push_back (next);
        }

        blobs.push_back (bounds);
    }

    return blobs;
}

struct Host
{
    Host()
    {
        EXPECT_TRUE (pluginhost::writeUserSettings ({ { "AlgoName", "grand piano" },
                                                      { "MidiNoteColor", noteColour.toString() },
                                                      { "WaveformColor", waveformColour.toString() } }));
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = pluginhost::loadPlugin (juce::File (ZERNO_PLUGIN_BUNDLE), rate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    double rate = 48000.0;
    pluginhost::X11Screen screen { [] { pluginhost::runMessageLoop (20); } };
};

TEST (PluginEditorHosting, ACaptureThroughTheEditorIsAnalysedEditedUndoneAndRestoredIntoANewInstance)
{
    Host host;
    ASSERT_TRUE (host.screen.isUsable());
    const auto piano = pluginhost::readAudioFile (juce::File (ZERNO_SOURCE_DIR).getChildFile ("resources/examples/piano-example.flac"), host.rate);
    ASSERT_GT (piano.getNumSamples(), 0);

    auto first = host.load();
    ASSERT_NE (first, nullptr);
    testsupport::TransportPlayHead transport (host.rate, 100.0);
    transport.playing = false;
    first->setPlayHead (&transport);
    first->prepareToPlay (host.rate, blockSize);

    std::set<std::pair<int, int>> analysedPicture;
    juce::MemoryBlock project;

    {
        pluginhost::PluginEditorWindow window (*first);
        ASSERT_TRUE (window.hasEditor());
        pluginhost::EditorDriver driver (*first, window, host.screen);
        ASSERT_TRUE (driver.waitForEditor()) << "the editor's window is drawn";
        ASSERT_TRUE (driver.findCaptureDot (false).has_value()) << "the toolbar shows the capture button";

        ASSERT_TRUE (driver.capture (piano, transport, blockSize)) << "the button started and stopped a capture";
        ASSERT_TRUE (driver.waitForPixels (noteColour, 200, hangGuardMs)) << "the clip's notes are drawn";
        pluginhost::runMessageLoop (1000);
        const auto analysed = driver.grab();
        analysedPicture = notePixels (analysed);
        EXPECT_GE (pluginhost::EditorDriver::countPixels (analysed, waveformColour), 200) << "the clip's waveform is drawn";

        // The widest note, held in its middle and moved a few semitones up (the notes are
        // drawn a few pixels high).
        const auto blobs = noteBlobs (analysed);
        const auto wide = std::max_element (blobs.begin(), blobs.end(), [] (auto a, auto b) { return a.getWidth() < b.getWidth(); });
        ASSERT_NE (wide, blobs.end());
        ASSERT_GE (wide->getWidth(), 20) << "wider than the ends a press would resize";
        driver.drag (wide->getCentre(), wide->getCentre().translated (0, -12));
        ASSERT_TRUE (pluginhost::EditorDriver::waitUntil ([&] { return notePixels (driver.grab()) != analysedPicture; }, hangGuardMs))
            << "the note moved";

        driver.typeKey (XK_z, true);
        EXPECT_TRUE (pluginhost::EditorDriver::waitUntil ([&] { return notePixels (driver.grab()) == analysedPicture; }, hangGuardMs))
            << "Ctrl+Z put the note back";

        project = pluginhost::saveState (*first);
    }

    first->releaseResources();
    first->setPlayHead (nullptr);
    first.reset();

    // The project reopened: a new instance with the saved state, its editor opened.
    auto second = host.load();
    ASSERT_NE (second, nullptr);
    pluginhost::restoreState (*second, project);
    second->prepareToPlay (host.rate, blockSize);

    pluginhost::PluginEditorWindow window (*second);
    pluginhost::EditorDriver driver (*second, window, host.screen);
    // The pointer is still where the drag left it: over the grid, the pitch tooltip would cover notes.
    host.screen.moveTo (window.getEditorScreenArea().getBottomRight() + juce::Point<int> (20, 20));
    EXPECT_TRUE (pluginhost::EditorDriver::waitUntil ([&] { return notePixels (driver.grab()) == analysedPicture; }, hangGuardMs))
        << "the same notes in the same view";
    second->releaseResources();
}

/** The newest WAV in the capture folder, read whole; empty when there is none or it cannot
    be read yet. */
juce::AudioBuffer<float> readNewestCapture()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music/Zerno_Captures");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    std::sort (files.begin(), files.end(), [] (auto& a, auto& b) { return a.getLastModificationTime() < b.getLastModificationTime(); });

    if (files.isEmpty())
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (files.getLast().createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

using pluginhost::DirectVst3Processing;
constexpr double hostRate = 48000.0;

/** What a host passes in one channel of a bus: a channel of the song, silence, or a null
    pointer. An output channel holds what the host must get back: that song channel, or
    silence. */
constexpr int silent = -1, null = -2;
using Channels = std::vector<int>;

/** What the host's buffers hold before the plug-in writes, where a channel must be silenced. */
constexpr float staleSample = 0.25f;

/** One bus as a host holds it: a buffer for each channel it passes, and one more buffer
    past them, which a plug-in reading or writing beyond the host's count would reach. */
struct HostBus
{
    HostBus (const Channels& channelsIn, int blockSize)
        : channels (channelsIn), buffers ((int) channelsIn.size() + 1, blockSize)
    {
        for (int channel = 0; channel < buffers.getNumChannels(); ++channel)
            pointers.push_back (channel < (int) channels.size() && channels[(size_t) channel] == null ? nullptr : buffers.getWritePointer (channel));
    }

    DirectVst3Processing::Bus bus() const { return { pointers.data(), (int) channels.size() }; }
    int beyond() const { return (int) channels.size(); }

    Channels channels;
    juce::AudioBuffer<float> buffers;
    std::vector<float*> pointers;
};

float tone (float frequency, int sample, double rate)
{
    return 0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) sample / (float) rate);
}

struct Heard
{
    juce::AudioBuffer<float> audio;
    bool processed = true;
    bool beyondOutputsUntouched = true;
};

/** Plays the song's first samples through the plug-in in the host's blocks, from sample 0,
    with buses as described; a tone the song does not have waits past the input channels.
    Returns what each output channel held after each block. */
Heard play (DirectVst3Processing& processing, const juce::AudioBuffer<float>& song, int samples, int blockSize,
            const Channels& inputs, const Channels& outputs)
{
    HostBus in (inputs, blockSize), out (outputs, blockSize);
    Heard heard { juce::AudioBuffer<float> ((int) outputs.size(), samples) };
    heard.audio.clear();

    for (int start = 0; start < samples; start += blockSize)
    {
        const auto length = std::min (blockSize, samples - start);

        for (int channel = 0; channel < (int) inputs.size(); ++channel)
            if (const auto source = inputs[(size_t) channel]; source >= 0)
                in.buffers.copyFrom (channel, 0, song, source, start, length);
            else
                in.buffers.clear (channel, 0, length);

        for (int i = 0; i < length; ++i)
            in.buffers.setSample (in.beyond(), i, tone (1320.0f, start + i, hostRate));

        for (int channel = 0; channel < out.buffers.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (out.buffers.getWritePointer (channel), staleSample, length);

        heard.processed = heard.processed && processing.process (in.bus(), out.bus(), length, start);

        for (int channel = 0; channel < (int) outputs.size(); ++channel)
            heard.audio.copyFrom (channel, start, out.buffers, channel, 0, length);

        const auto* beyond = out.buffers.getReadPointer (out.beyond());
        heard.beyondOutputsUntouched = heard.beyondOutputsUntouched
                                    && std::all_of (beyond, beyond + length, [] (float x) { return x == staleSample; });

        if ((start / blockSize) % 32 == 0)
            pluginhost::runMessageLoop (1);
    }

    return heard;
}

/** Ardour: sets processing up, activates the buses, asks for the track's arrangement and
    ignores the answer, then activates the processor and starts processing. */
std::function<bool (DirectVst3Processing&)> ardourOpens (juce::uint64 input, juce::uint64 output, int maximumBlockSize)
{
    return [=] (DirectVst3Processing& processing)
    {
        const auto setUp = processing.setupProcessing (hostRate, maximumBlockSize)
                        && processing.activateBus (true, true) && processing.activateBus (false, true);
        processing.setBusArrangements (input, output);
        return setUp && processing.setActive (true) && processing.setProcessing (true);
    };
}

/** Qtractor turns the plug-in on and off so, and does when the user toggles its activation. */
bool qtractorActivates (DirectVst3Processing& processing)
{
    return processing.activateBus (true, true) && processing.activateBus (false, true)
        && processing.setActive (true) && processing.setProcessing (true);
}

bool qtractorDeactivates (DirectVst3Processing& processing)
{
    return processing.setProcessing (false) && processing.setActive (false)
        && processing.activateBus (false, false) && processing.activateBus (true, false);
}

/** Qtractor on opening a session: on, off, processing set up (a maximum of twice its
    period), on again. It never asks for an arrangement: every block passes the two channels
    the plug-in describes. */
bool qtractorOpens (DirectVst3Processing& processing)
{
    return qtractorActivates (processing) && qtractorDeactivates (processing)
        && processing.setupProcessing (hostRate, 2048) && qtractorActivates (processing);
}

bool qtractorTogglesActivation (DirectVst3Processing& processing)
{
    return qtractorDeactivates (processing) && qtractorActivates (processing);
}

TEST (PluginEditorHosting, ATrackOfEitherWidthPassesItsAudioUnchangedAndCapturesIt)
{
    // Hosts' calls and buses as they make them. Qtractor switches a track from stereo to mono
    // without a call: its next blocks pass the mono bus in the first channel and null
    // pointers in the second.
    struct Row
    {
        const char* host;
        std::function<bool (DirectVst3Processing&)> opens;
        int blockSize;
        Channels inputs, outputs;
        /** The song channel each channel of the capture holds, or silence. */
        Channels captured;
        /** The track played in stereo before it was switched, and the calls at the switch. */
        bool playedInStereoBefore = false;
        std::function<bool (DirectVst3Processing&)> atTheSwitch = [] (DirectVst3Processing&) { return true; };
    };

    constexpr auto stereo = DirectVst3Processing::stereo, mono = DirectVst3Processing::mono;
    const Row rows[] {
        { "Ardour, stereo track", ardourOpens (stereo, stereo, 1024), 1024, { 0, 1 }, { 0, 1 }, { 0, 1 } },
        // Stereo in and mono out asked for, refused and served as mono.
        { "Ardour, mono track with strict I/O", ardourOpens (stereo, mono, 1024), 1024,
          { 0, silent }, { 0, silent }, { 0 } },
        // A mono session passes zeros in the second input and a scratch buffer as the second output.
        { "Qtractor, mono from the start", qtractorOpens, 1024, { 0, silent }, { 0, silent }, { 0, silent } },
        { "Qtractor, stereo switched to mono", qtractorOpens, 1024, { 0, null }, { 0, null }, { 0, silent }, true },
        { "Qtractor, stereo switched to mono with the plug-in deactivated around it", qtractorOpens, 1024,
          { 0, null }, { 0, null }, { 0, silent }, true, qtractorTogglesActivation },
        { "one input channel on a stereo arrangement", ardourOpens (stereo, stereo, 1024), 1024,
          { 0 }, { 0, silent }, { 0, silent } },
        { "one output channel on a stereo arrangement", ardourOpens (stereo, stereo, 1024), 1024,
          { 0, 1 }, { 0 }, { 0, 1 } },
        { "a null second channel on a mono arrangement", ardourOpens (mono, mono, 1024), 1024,
          { 0, null }, { 0, null }, { 0 } },
        // Blocks longer than the maximum set up, which a host must not send.
        { "blocks of 513 samples for a maximum of 512", ardourOpens (stereo, stereo, 512), 513,
          { 0, 1 }, { 0, 1 }, { 0, 1 } },
        { "blocks of 1024 samples for a maximum of 512", ardourOpens (stereo, stereo, 512), 1024,
          { 0, 1 }, { 0, 1 }, { 0, 1 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.host);
        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);

        // Two seconds of a tone in each channel, another in each.
        juce::AudioBuffer<float> song (2, (int) hostRate * 2);

        for (int channel = 0; channel < song.getNumChannels(); ++channel)
            for (int i = 0; i < song.getNumSamples(); ++i)
                song.setSample (channel, i, tone (440.0f * (float) (channel + 1), i, hostRate));

        DirectVst3Processing processing (*instance);
        ASSERT_TRUE (processing.isVst3());
        ASSERT_TRUE (row.opens (processing));

        if (row.playedInStereoBefore)
            ASSERT_TRUE (play (processing, song, song.getNumSamples() / 4, row.blockSize, { 0, 1 }, { 0, 1 }).processed);

        ASSERT_TRUE (row.atTheSwitch (processing));
        Heard heard;

        {
            pluginhost::PluginEditorWindow window (*instance);
            pluginhost::EditorDriver driver (*instance, window, host.screen);
            ASSERT_TRUE (driver.waitForEditor());
            ASSERT_TRUE (driver.pressCapture()) << "capture started";
            heard = play (processing, song, song.getNumSamples(), row.blockSize, row.inputs, row.outputs);
            ASSERT_TRUE (driver.pressCapture()) << "capture stopped";
        }

        ASSERT_TRUE (heard.processed);
        EXPECT_TRUE (heard.beyondOutputsUntouched) << "nothing is written past the host's output channels";

        for (int channel = 0; channel < (int) row.outputs.size(); ++channel)
        {
            SCOPED_TRACE (channel);
            const auto expected = row.outputs[(size_t) channel];

            if (expected == null)
                continue;

            juce::AudioBuffer<float> difference (1, song.getNumSamples());
            difference.copyFrom (0, 0, heard.audio, channel, 0, song.getNumSamples());

            if (expected >= 0)
                difference.addFrom (0, 0, song, expected, 0, song.getNumSamples(), -1.0f);

            EXPECT_EQ (difference.getMagnitude (0, song.getNumSamples()), 0.0f) << "the track is heard as it plays";
        }

        juce::AudioBuffer<float> captured;
        EXPECT_TRUE (pluginhost::EditorDriver::waitUntil ([&]
        {
            captured = readNewestCapture();
            return captured.getNumSamples() >= song.getNumSamples();
        }, hangGuardMs)) << "the capture is written";
        ASSERT_EQ (captured.getNumChannels(), (int) row.captured.size());
        ASSERT_EQ (captured.getNumSamples(), song.getNumSamples());

        for (int channel = 0; channel < captured.getNumChannels(); ++channel)
        {
            if (const auto source = row.captured[(size_t) channel]; source >= 0)
                captured.addFrom (channel, 0, song, source, 0, song.getNumSamples(), -1.0f);

            EXPECT_LT (captured.getMagnitude (channel, 0, song.getNumSamples()), 1.0e-3f) << "channel " << channel << " is captured as played";
        }
    }
}

TEST (EditorScreenshot, TheToolWritesTheEditorWithTheAnalysedExample)
{
    const auto output = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shots/editor.png");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { ZERNO_SCREENSHOT_TOOL, ZERNO_PLUGIN_BUNDLE,
                                                 juce::File (ZERNO_SOURCE_DIR).getChildFile ("resources/examples/piano-example.flac").getFullPathName(),
                                                 output.getFullPathName() }));
    const auto said = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (hangGuardMs));
    ASSERT_EQ (tool.getExitCode(), 0u) << said;

    const auto image = juce::ImageFileFormat::loadFrom (output);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1024);
    EXPECT_EQ (image.getHeight(), 600);

    // Beside the most common colour, the background: the toolbar, the clip and its notes.
    std::map<juce::uint32, int> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++colours[image.getPixelAt (x, y).getARGB()];

    const auto background = std::max_element (colours.begin(), colours.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_GT (image.getWidth() * image.getHeight() - background->second, image.getWidth() * image.getHeight() / 20);
    EXPECT_GE (pluginhost::EditorDriver::countPixels (image, juce::Colour (0xffc9ac5cu)), 200) << "notes and waveform in the default colour";
}
} // namespace

int main (int argc, char** argv)
{
    // The loaded plug-in writes its settings, captures and logs under HOME.
    testsupport::TemporaryHome home;

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
