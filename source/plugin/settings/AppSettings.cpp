/*
 * Keeps one per-user settings file, shared by every instance on the machine, loaded into a
 * PropertiesFile that open() replaces whenever the file is read again. setValue re-reads the file
 * under an inter-process lock before writing, so values another process saved are kept, and then
 * writes at once. A watcher on the settings folder reloads the file when it changes on disk and
 * calls settingsChanged on every listener. The getters all read the current PropertiesFile, while
 * the export folder lives only in this object.
 */
#include "plugin/settings/AppSettings.h"

#include "plugin/logging/Logging.h"

namespace
{
constexpr int coalesceMilliseconds = 100;

// Another instance holds the lock only while it rewrites the small file.
constexpr int fileLockTimeoutMilliseconds = 2000;

// The name is the file name plus the hex of a 64-bit hash of the full path, so processes using the
// same file share one lock, while same-named files in different folders do not.
juce::String getLockName (const juce::File& file)
{
    return file.getFileName() + "." + juce::String::toHexString (file.getFullPathName().hashCode64());
}
} // namespace

AppSettings::AppSettings()
    : fileLock (getLockName (getSettingsFile()))
{
    // Runs first because every getter dereferences propertiesFile without a null check.
    open();

    // A fresh profile has no folder until the first save, and a missing folder
    // cannot be watched.
    const auto folder = getSettingsFolder();

    if (! folder.createDirectory())
        logLine ("ERROR Creating the settings folder " + folder.getFullPathName());

    // The watcher is added only after the folder has been created, since a missing folder cannot
    // be watched.
    watcher.addFolder (folder);
    watcher.coalesceEvents (coalesceMilliseconds);
    watcher.addListener (this);
}

AppSettings::~AppSettings()
{
    // Reloads stop before the final save, which writes any change still waiting on the save delay.
    watcher.removeListener (this);
    save();
}

void AppSettings::open()
{
    auto reopened = std::make_unique<juce::PropertiesFile> (getSettingsFile(), getOptions());

    // The defaults are used then; the file stays as it is until a value is written.
    if (! reopened->isValidFile())
        logLine ("ERROR Reading settings file " + getSettingsFile().getFullPathName() + ": defaults used");

    // The old object is destroyed when reopened leaves scope, so references taken earlier from
    // getPropertiesFile no longer point at live data.
    std::swap (propertiesFile, reopened);
}

void AppSettings::setValue (const juce::String& key, const juce::var& value)
{
    // False after the two-second wait runs out; the write still goes ahead without the lock.
    const auto locked = fileLock.enter (fileLockTimeoutMilliseconds);

    if (! locked)
        logLine ("ERROR Settings file is locked by another process; writing anyway");

    // Changes not yet saved, such as those made through getPropertiesFile, are written before
    // open() replaces the object; without this step they would be lost.
    saveIfNeeded();
    open();
    propertiesFile->setValue (key, value);

    // Saving here writes the value at once instead of after the three-second save delay.
    if (! saveIfNeeded())
        logLine ("ERROR Writing settings file " + getSettingsFile().getFullPathName());

    // Exits only a lock that was actually entered.
    if (locked)
        fileLock.exit();
}

bool AppSettings::save()
{
    return saveIfNeeded();
}

bool AppSettings::saveIfNeeded()
{
    return propertiesFile->saveIfNeeded();
}

juce::PropertiesFile& AppSettings::getPropertiesFile()
{
    return *propertiesFile;
}

juce::String AppSettings::getAlgoName() const
{
    return propertiesFile->getValue (algoNameKey, defaultAlgoName);
}

void AppSettings::setAlgoName (const juce::String& name)
{
    setValue (algoNameKey, name);
}

juce::File AppSettings::getCaptureFolder() const
{
    const auto path = propertiesFile->getValue (captureFolderKey);

    // A relative path would resolve against whatever the host's working folder is.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return getDefaultCaptureFolder();

    return juce::File (path);
}

void AppSettings::setCaptureFolder (const juce::File& folder)
{
    setValue (captureFolderKey, folder.getFullPathName());
}

juce::File AppSettings::getDefaultCaptureFolder()
{
    return getMusicFolder().getChildFile ("Zerno_Captures");
}

juce::File AppSettings::getMusicFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

juce::String AppSettings::getExportFolder()
{
    // Example: a remembered "/home/u/Documents/old" that was removed walks up to
    // "/home/u/Documents". The loop stops at the root, whose parent is itself.
    auto folder = exportFolder.isNotEmpty() && juce::File::isAbsolutePath (exportFolder)
                      ? juce::File (exportFolder)
                      : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // The save dialog must open in a real folder: not every desktop makes the Documents
    // folder, and a remembered folder may have been removed since.
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    // Reached when not even the root exists, such as a drive that was removed; the home folder is
    // used then.
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return folder.getFullPathName();
}

void AppSettings::setExportFolder (const juce::String& folderPath)
{
    exportFolder = folderPath;
}

juce::String AppSettings::getMidiNoteColour() const
{
    return propertiesFile->getValue (midiNoteColourKey, defaultColour);
}

juce::String AppSettings::getWaveformColour() const
{
    return propertiesFile->getValue (waveformColourKey, defaultColour);
}

juce::String AppSettings::getSnapSettings() const
{
    return propertiesFile->getValue (snapSettingsKey, defaultSnapSettings);
}

int AppSettings::getMouseWheelAction() const
{
    // 0 when the key is missing or the file could not be read.
    return propertiesFile->getIntValue (mouseWheelActionKey, 0);
}

bool AppSettings::isMouseWheelReversed() const
{
    return propertiesFile->getBoolValue (reverseMouseWheelKey, false);
}

void AppSettings::addListener (Listener* listener)
{
    listeners.add (listener);
}

void AppSettings::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

juce::File AppSettings::getSettingsFolder()
{
    // Set explicitly: on this platform the framework would put the folder straight
    // into the home folder.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (getOptions().folderName);
}

juce::File AppSettings::getSettingsFile()
{
    const auto options = getOptions();
    // Gives "Zerno.settings.xml" inside the settings folder.
    return getSettingsFolder().getChildFile (options.applicationName + "." + options.filenameSuffix);
}

juce::PropertiesFile::Options AppSettings::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zerno";
    options.filenameSuffix = "settings.xml";
    options.folderName = "CorvaneRerer/Zerno";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes made through getPropertiesFile wait this long before a save; setValue does not wait.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void AppSettings::fileChanged (const juce::File& file, FileSystemWatcher::FileSystemEvent)
{
    // The watcher reports every file in the folder, so only changes to the settings file itself
    // lead to a reload.
    if (file.getFullPathName() != propertiesFile->getFile().getFullPathName())
        return;

    open();
    listeners.call ([] (Listener& l) { l.settingsChanged(); });
}
