#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace pluginhost
{
/** Scans the bundle and makes an instance of the one plug-in in it, as a host does;
    null, with the reason in error, when that fails. Message thread. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error);

/** Writes values into the plug-in's settings file in the user's configuration folder,
    as the plug-in's settings dialog leaves them (keeping the other values). Written
    before an instance is made, they are what that instance starts with. */
bool writeUserSettings (const std::map<juce::String, juce::String>& values);

/** Reads an audio file into a buffer of at least two channels; empty when it cannot be
    read. */
juce::AudioBuffer<float> readAudioFile (const juce::File& file, double& sampleRate);

/** The host's saved state of an instance and its restoring into another, as a host keeps
    it in its project. */
juce::MemoryBlock saveState (juce::AudioPluginInstance& instance);
void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);
} // namespace pluginhost
