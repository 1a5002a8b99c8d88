#pragma once

#include "platform/FileSystemWatcher.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The user's settings file, shared by every instance of the plug-in on the machine.

    Writes through setValue reach the disk at once; the file is reloaded, and the
    listeners told, whenever it changes on disk (by this instance's own save too).
    Everything here runs on the message thread.
*/
class AppSettings final : private FileSystemWatcher::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The settings file was reloaded after it changed on disk. Message thread. */
        virtual void settingsChanged() = 0;
    };

    static constexpr auto algoNameKey = "AlgoName";
    static constexpr auto captureFolderKey = "CaptureFolder";
    static constexpr auto midiNoteColourKey = "MidiNoteColor";
    static constexpr auto waveformColourKey = "WaveformColor";
    static constexpr auto snapSettingsKey = "SnapSettings";
    static constexpr auto mouseWheelActionKey = "MouseWheelAction";
    static constexpr auto reverseMouseWheelKey = "ReverseMouseWheel";
    static constexpr auto followDawSelectionKey = "FollowDawSelection";

    static constexpr auto defaultAlgoName = "general";
    static constexpr auto defaultColour = "ffc9ac5c";
    static constexpr auto defaultSnapSettings = "5|1/16|0.25|0";

    AppSettings();
    ~AppSettings() override;

    /** Reads the file from disk into a new properties file object, which replaces
        the current one. */
    void open();

    /** Stores the value and saves the file at once. Another instance may have saved
        meanwhile, so under a lock shared with the other processes the file is first
        read again, then the value set and the file written. */
    void setValue (const juce::String& key, const juce::var& value);

    /** Saves the file when it has unsaved changes. Returns false when writing failed. */
    bool save();
    bool saveIfNeeded();

    /** The current properties file. It is replaced whenever the file is reloaded, so
        do not keep the reference. */
    juce::PropertiesFile& getPropertiesFile();

    juce::String getAlgoName() const;
    void setAlgoName (const juce::String& name);

    /** The capture folder; when none is set, the user's Music folder's "Zerno_Captures".
        Not created here. */
    juce::File getCaptureFolder() const;
    void setCaptureFolder (const juce::File& folder);
    static juce::File getDefaultCaptureFolder();
    static juce::File getMusicFolder();

    /** The folder MIDI files are exported to, kept for this object's life only:
        the user's Documents folder until a file is saved elsewhere. Always a folder
        that exists: the nearest existing parent when the folder is missing. */
    juce::String getExportFolder();
    void setExportFolder (const juce::String& folderPath);

    /** Lower-case hexadecimal ARGB text as stored. */
    juce::String getMidiNoteColour() const;
    juce::String getWaveformColour() const;
    juce::String getSnapSettings() const;
    int getMouseWheelAction() const;
    bool isMouseWheelReversed() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    static juce::File getSettingsFolder();
    static juce::File getSettingsFile();
    static juce::PropertiesFile::Options getOptions();

private:
    void fileChanged (const juce::File& file, FileSystemWatcher::FileSystemEvent event) override;

    std::unique_ptr<juce::PropertiesFile> propertiesFile;
    juce::String exportFolder;
    juce::ListenerList<Listener> listeners;
    juce::InterProcessLock fileLock;
    FileSystemWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};
