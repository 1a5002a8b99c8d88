// zerno-editor-screenshot BUNDLE CLIP OUT.png
//
// Loads the built plug-in bundle as a host does, opens its editor in a window, captures
// the clip through the editor's capture button on a playing transport, waits until the
// clip is analysed with the "grand piano" model and its notes are drawn, and writes the
// editor's pixels as a PNG. Needs an X display (tools/editor-screenshot.sh runs it under
// Xvfb). Settings and captures go to a temporary home folder.

#include "EditorDriver.h"
#include "HostedPlugin.h"

#include "support/TemporaryHome.h"

#include <iostream>

namespace
{
constexpr int blockSize = 512;

int fail (const juce::String& message)
{
    std::cerr << "zerno-editor-screenshot: error: " << message << std::endl;
    return 1;
}

/** The size of the state the instance gives its host: it grows once the clip's notes are
    part of it. */
size_t stateSize (juce::AudioPluginInstance& instance)
{
    return pluginhost::saveState (instance).getSize();
}

int run (const juce::File& bundle, const juce::File& clip, const juce::File& output)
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

        // The plug-in's window appears through the host's message loop.
        pluginhost::EditorDriver::waitUntil ([&] { return driver.findCaptureDot (false).has_value(); }, 10000);
        const auto before = stateSize (*instance);

        if (! driver.capture (audio, transport, blockSize))
        {
            status = fail ("the editor's capture button did not start and stop a capture");
        }
        else if (! pluginhost::EditorDriver::waitUntil ([&] { return stateSize (*instance) > before + 200; }, 300000))
        {
            status = fail ("the captured clip was not analysed in time");
        }
        else
        {
            // The editor draws what the analysis brought.
            pluginhost::runMessageLoop (1500);
            const auto image = driver.grab();
            output.getParentDirectory().createDirectory();
            output.deleteFile();
            juce::FileOutputStream stream (output);
            juce::PNGImageFormat png;

            if (image.isNull() || ! stream.openedOk() || ! png.writeImageToStream (image, stream))
                status = fail ("cannot write " + output.getFullPathName());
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
    if (argc != 4)
    {
        std::cerr << "usage: zerno-editor-screenshot BUNDLE CLIP OUT.png\n";
        return 2;
    }

    testsupport::TemporaryHome home;

    if (! home.isValid())
        return fail ("cannot make a temporary home folder");

    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));
}
