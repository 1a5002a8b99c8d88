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
#include <map>
#include <set>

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

TEST (PluginEditorHosting, ATrackOfEitherWidthPassesItsAudioUnchangedAndCapturesIt)
{
    // Ardour's calls: on a stereo track it asks for stereo in and out; on a mono track with
    // strict I/O for stereo in and mono out, which the plug-in refuses and serves as mono.
    // Either way it passes the two channels a bus had at load.
    struct Row
    {
        const char* track;
        juce::uint64 input, output;
        int trackChannels;
    };

    using pluginhost::DirectVst3Processing;
    const Row rows[] { { "stereo", DirectVst3Processing::stereo, DirectVst3Processing::stereo, 2 },
                       { "mono", DirectVst3Processing::stereo, DirectVst3Processing::mono, 1 } };
    constexpr int hostChannels = 2, hostBlockSize = 1024;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.track);
        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);

        // Two seconds of a tone on each of the track's channels (another on each), none on the rest.
        juce::AudioBuffer<float> song (hostChannels, (int) host.rate * 2);
        song.clear();

        for (int channel = 0; channel < row.trackChannels; ++channel)
            for (int i = 0; i < song.getNumSamples(); ++i)
                song.setSample (channel, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) (channel + 1) * (float) i / (float) host.rate));

        juce::AudioBuffer<float> heard (hostChannels, song.getNumSamples());
        DirectVst3Processing processing (*instance, host.rate, hostBlockSize, row.input, row.output);
        ASSERT_TRUE (processing.isReady());

        {
            pluginhost::PluginEditorWindow window (*instance);
            pluginhost::EditorDriver driver (*instance, window, host.screen);
            ASSERT_TRUE (driver.waitForEditor());
            ASSERT_TRUE (driver.pressCapture()) << "capture started";

            juce::AudioBuffer<float> in (hostChannels, hostBlockSize), out (hostChannels, hostBlockSize);

            for (int start = 0; start < song.getNumSamples(); start += hostBlockSize)
            {
                const auto length = std::min (hostBlockSize, song.getNumSamples() - start);
                in.setSize (hostChannels, length, false, false, true);
                out.setSize (hostChannels, length, false, false, true);

                for (int channel = 0; channel < hostChannels; ++channel)
                    in.copyFrom (channel, 0, song, channel, start, length);

                ASSERT_TRUE (processing.process (in, out, start));

                for (int channel = 0; channel < hostChannels; ++channel)
                    heard.copyFrom (channel, start, out, channel, 0, length);

                if ((start / hostBlockSize) % 32 == 0)
                    pluginhost::runMessageLoop (1);
            }

            ASSERT_TRUE (driver.pressCapture()) << "capture stopped";
        }

        for (int channel = 0; channel < hostChannels; ++channel)
        {
            SCOPED_TRACE (channel);
            juce::AudioBuffer<float> difference (1, song.getNumSamples());
            difference.copyFrom (0, 0, heard, channel, 0, song.getNumSamples());
            difference.addFrom (0, 0, song, channel, 0, song.getNumSamples(), -1.0f);
            EXPECT_EQ (difference.getMagnitude (0, song.getNumSamples()), 0.0f) << "the track is heard as it plays";
        }

        juce::AudioBuffer<float> captured;
        EXPECT_TRUE (pluginhost::EditorDriver::waitUntil ([&]
        {
            captured = readNewestCapture();
            return captured.getNumSamples() >= song.getNumSamples();
        }, hangGuardMs)) << "the capture is written";
        ASSERT_EQ (captured.getNumChannels(), row.trackChannels);
        ASSERT_EQ (captured.getNumSamples(), song.getNumSamples());

        for (int channel = 0; channel < row.trackChannels; ++channel)
        {
            captured.addFrom (channel, 0, song, channel, 0, song.getNumSamples(), -1.0f);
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
