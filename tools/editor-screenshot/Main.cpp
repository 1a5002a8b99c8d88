// zerno-editor-screenshot BUNDLE CLIP OUT.png [STATE]
//
// Loads the built plug-in bundle as a host does, opens its editor in a window, captures
// the clip through the editor's capture button on a playing transport, waits until the
// clip is analysed with the "grand piano" model and its notes are drawn, and writes the
// editor's pixels as a PNG; with STATE, also the plug-in's state as a host saves it when
// the picture is taken, so that what was pictured can be checked or loaded again. Needs an
// X display (tools/editor-screenshot.sh runs it under Xvfb). Settings and captures go to a
// temporary home folder. Each wait goes on for what it waits for, however long a loaded
// machine makes it, and says what that was and how long it took.

#include "EditorDriver.h"
#include "HostedPlugin.h"

#include "support/TemporaryHome.h"

#include <functional>
#include <iostream>
#include <optional>

namespace
{
constexpr int blockSize = 512;

int fail (const juce::String& message)
{
    std::cerr << "zerno-editor-screenshot: error: " << message << std::endl;
    return 1;
}

/** Runs a wait and says what it waited for and how long, or that it gave up: on standard
    error, since a plug-in instance sends standard output to its log. */
bool waitFor (const juce::String& what, const std::function<bool()>& wait)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto done = wait();
    const auto seconds = juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1);
    std::cerr << "zerno-editor-screenshot: " << (done ? "waited " : "gave up after ") << seconds << " s for " << what << std::endl;
    return done;
}

/** The size of the state the instance gives its host. */
size_t stateSize (juce::AudioPluginInstance& instance)
{
    return pluginhost::saveState (instance).getSize();
}

/** At least how much a clip's notes add to the state: its record then holds the note
    matrix, a byte per key and 24 ms model frame, some 3.7 KB a second, where the clip's
    entry without notes takes a few hundred bytes. Half of it, for a capture a little
    shorter than what was played. */
size_t clipNotesBytes (double clipSeconds)
{
    constexpr double keys = 88.0, frameSeconds = 0.024;
    return (size_t) (keys * clipSeconds / frameSeconds / 2.0);
}

bool writePicture (const juce::Image& image, const juce::File& output)
{
    output.getParentDirectory().createDirectory();
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    return image.isValid() && stream.openedOk() && png.writeImageToStream (image, stream);
}

bool writeState (const juce::MemoryBlock& state, const juce::File& output)
{
    return output.getParentDirectory().createDirectory() && output.replaceWithData (state.getData(), state.getSize());
}

int run (const juce::File& bundle, const juce::File& clip, const juce::File& output, const std::optional<juce::File>& stateOutput)
{
    double rate = 0.0;
    const auto audio = pluginhost::readAudioFile (clip, rate);

    if (audio.getNumSamples() == 0)
        return fail ("cannot read " + clip.getFullPathName());

    // The model a user picked before, as the settings file keeps it.
    if (! pluginhost::writeUserSettings ({ { "AlgoName", "grand piano" } }))
        return fail ("cannot write the plug-in's settings");

    juce::String error;
    auto instance = pluginhost::loadPlugin (bundle, rate, blockSize, error);

    if (instance == nullptr)
        return fail ("cannot load " + bundle.getFullPathName() + ": " + error);

    testsupport::TransportPlayHead transport (rate);
    transport.playing = false;
    instance->setPlayHead (&transport);
    instance->prepareToPlay (rate, blockSize);

    pluginhost::X11Screen screen ([] { pluginhost::runMessageLoop (20); });

    if (! screen.isUsable())
        return fail ("no X display with the XTEST extension");

    int status = 0;

    {
        pluginhost::PluginEditorWindow window (*instance);

        if (! window.hasEditor())
            return fail ("the plug-in gave no editor");

        pluginhost::EditorDriver driver (*instance, window, screen);
        const auto before = stateSize (*instance);
        const auto withNotes = clipNotesBytes (audio.getNumSamples() / rate);
        const auto guard = pluginhost::EditorDriver::hangGuardMilliseconds;
        transport.moveTo (0.0);

        // The plug-in's window comes up through the host's message loop.
        if (! waitFor ("the editor's window to be drawn", [&] { return driver.waitForEditor(); }))
            status = fail ("the editor's window was not drawn");
        else if (! driver.findCaptureDot (false).has_value())
            status = fail ("the editor was drawn without its capture button");
        else if (! waitFor ("the capture button to show a capture running", [&] { return driver.pressCapture(); }))
            status = fail ("the capture button did not show a capture running after a click");
        else if (driver.play (audio, transport, blockSize);
                 ! waitFor ("the capture button to show the capture stopped", [&] { return driver.pressCapture(); }))
            status = fail ("the capture button did not show the capture stopped after a second click");
        else if (! waitFor ("the captured clip to reach the plug-in's state",
                            [&] { return pluginhost::EditorDriver::waitUntil ([&] { return stateSize (*instance) > before + 200; }, guard); }))
            status = fail ("the captured clip did not reach the plug-in's state");
        // Measured from the state before the capture: the notes may have come already.
        else if (! waitFor ("the clip's notes to reach the plug-in's state",
                            [&] { return pluginhost::EditorDriver::waitUntil ([&] { return stateSize (*instance) > before + withNotes; }, guard); }))
            status = fail ("the captured clip's notes did not reach the plug-in's state");
        else
        {
            // The editor draws the notes the analysis brought.
            waitFor ("the editor's picture to settle", [&] { return driver.waitForEditor(); });
            const auto image = driver.grab();
            const auto state = pluginhost::saveState (*instance);

            if (! writePicture (image, output))
                status = fail ("cannot write " + output.getFullPathName());
            else if (stateOutput.has_value() && ! writeState (state, *stateOutput))
                status = fail ("cannot write " + stateOutput->getFullPathName());
            else
                std::cout << "wrote " << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        }
    }

    instance->releaseResources();
    instance->setPlayHead (nullptr);
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::cerr << "usage: zerno-editor-screenshot BUNDLE CLIP OUT.png [STATE]\n";
        return 2;
    }

    testsupport::TemporaryHome home;

    if (! home.isValid())
        return fail ("cannot make a temporary home folder");

    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]),
                argc == 5 ? std::optional (cwd.getChildFile (argv[4])) : std::nullopt);
}
