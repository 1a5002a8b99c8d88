#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

/** Watches folders for changes to the files directly inside them (inotify) and
    reports them on the message thread.

    Events are gathered on the watcher's own thread and delivered after the
    coalescing time: within one delivery each file is reported once, with the last
    kind of change seen, and each folder once. A file renamed into a watched folder
    is reported under its new name, which is how atomic saves (a temporary file
    renamed over the target) show up.

    Create, use and destroy on the message thread. Destruction stops the thread and
    drops undelivered events; no callback arrives afterwards.
*/
class FileSystemWatcher final : private juce::AsyncUpdater,
                                private juce::Timer
{
public:
    enum class FileSystemEvent
    {
        fileCreated,
        fileDeleted,
        fileUpdated,
        fileRenamedOldName,
        fileRenamedNewName
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Something in the folder changed. Message thread. */
        virtual void folderChanged (const juce::File& folder) { juce::ignoreUnused (folder); }

        /** The file changed in the way told. Message thread. */
        virtual void fileChanged (const juce::File& file, FileSystemEvent event) { juce::ignoreUnused (file, event); }
    };

    FileSystemWatcher();
    ~FileSystemWatcher() override;

    /** Starts watching an existing folder. Returns false (and logs a line) when the
        folder cannot be watched. */
    bool addFolder (const juce::File& folder);
    void removeFolder (const juce::File& folder);
    void removeAllFolders();

    /** Delivers events this many milliseconds after the first one of a batch
        (0: as soon as the message thread gets to them). */
    void coalesceEvents (int milliseconds);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    struct PendingEvent
    {
        juce::File folder;
        juce::File file;
        FileSystemEvent event;
    };

    class ReaderThread;

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void deliverPendingEvents();

    /** Called on the reader thread. */
    void eventArrived (int watchDescriptor, uint32_t mask, const juce::String& name);

    int inotifyHandle = -1;
    std::unique_ptr<ReaderThread> reader;

    std::mutex lock;
    std::map<int, juce::File> watchedFolders;
    std::vector<PendingEvent> pendingEvents;

    int coalesceMilliseconds = 0;
    juce::uint32 batchStartTime = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileSystemWatcher)
};
