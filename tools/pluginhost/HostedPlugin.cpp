/*
 * Host-side helpers around an instance's life. They load the single plug-in of a VST3 bundle
 * through the framework's scanner, seed the plug-in's settings file before loading, read test
 * audio into a buffer, and move state between instances as opaque blocks.
 */
#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace pluginhost
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    // Zero descriptions and several are both refused, and the message names the count found.
    if (found.size() != 1)
    {
        error = "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());
        return {};
    }

    // On failure the framework returns null and fills error.
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

bool writeUserSettings (const std::map<juce::String, juce::String>& values)
{
    // Where and how the plug-in keeps its settings on this platform.
    juce::PropertiesFile::Options options;
    options.applicationName = "Zerno";
    options.filenameSuffix = "settings.xml";
    options.folderName = "CorvaneRerer/Zerno";
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    // The file sits in the folder under the user's application data directory and is named after
    // the application, a dot, then settings.xml.
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile (options.folderName)
                          .getChildFile (options.applicationName + "." + options.filenameSuffix);

    // An existing folder counts as success, so only a folder that cannot be made stops the write.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The existing file is loaded first, so setValue overwrites only the given keys and the others
    // are saved back unchanged.
    juce::PropertiesFile settings (file, options);

    for (const auto& [key, value] : values)
        settings.setValue (key, value);

    return settings.save();
}

juce::AudioBuffer<float> readAudioFile (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // Unreadable or empty files give an empty buffer, with sampleRate left as it was.
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};

    sampleRate = reader->sampleRate;
    // The two trues copy a mono file's only channel into the second channel, so mono input comes
    // back as identical left and right.
    juce::AudioBuffer<float> audio (juce::jmax (2, (int) reader->numChannels), (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    // The block's size is passed as an int.
    instance.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace pluginhost
