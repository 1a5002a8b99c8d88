/*
 * Watches folders with inotify and reports changes to listeners through asynchronous updates. A
 * reader thread waits in poll on the inotify handle and an eventfd and passes each raw event to
 * eventArrived, which looks up the folder of its watch descriptor under the lock, queues a pending
 * event and triggers an async update. handleAsyncUpdate then delivers at once or starts a
 * coalescing timer, and deliverPendingEvents takes the queue under the lock, keeps the last event
 * per file, and calls fileChanged for each file before folderChanged for each folder. The lock
 * guards watchedFolders and pendingEvents, which both threads touch.
 */
#include "platform/FileSystemWatcher.h"

#include "plugin/logging/Logging.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// IN_IGNORED is not requested; inotify adds it whenever a watch ends, as after IN_DELETE_SELF.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB
                             | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

juce::String describeError()
{
    // Reads errno, so it has to be called right after the failing call, before anything else can
    // change it.
    return juce::String (std::strerror (errno));
}
} // namespace

//==============================================================================
/** Waits for inotify events and hands them to the watcher; woken through an
    eventfd when it has to stop. */
class FileSystemWatcher::ReaderThread final : public juce::Thread
{
public:
    ReaderThread (FileSystemWatcher& ownerToUse, int inotifyHandleToUse)
        : juce::Thread ("File System Watcher"),
          owner (ownerToUse),
          inotifyHandle (inotifyHandleToUse),
          wakeHandle (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    ~ReaderThread() override
    {
        // The exit flag is set and the eventfd written to wake poll, the thread is waited on
        // without a timeout, and only then is the handle closed, so run never polls a closed
        // descriptor.
        signalThreadShouldExit();

        if (wakeHandle >= 0)
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wakeHandle, &one, sizeof (one));
        }

        waitForThreadToExit (-1);

        if (wakeHandle >= 0)
            ::close (wakeHandle);
    }

    bool canRun() const { return wakeHandle >= 0; }

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd handles[] = { { inotifyHandle, POLLIN, 0 }, { wakeHandle, POLLIN, 0 } };

            // A signal interruption retries; any other poll error ends the thread with one log
            // line, after which no events arrive.
            if (::poll (handles, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                logLine ("ERROR Watching folders stopped: " + describeError());
                return;
            }

            // The wake handle is checked before inotify so a stop request beats pending events;
            // the eventfd is never read, so once written it stays readable.
            if ((handles[1].revents & POLLIN) != 0 || threadShouldExit())
                return;

            if ((handles[0].revents & POLLIN) != 0)
                readEvents();
        }
    }

private:
    void readEvents()
    {
        // Aligned as inotify_event so the casts below read whole records; each read returns whole
        // events only.
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            // The handle is non-blocking: once drained, read fails with EAGAIN and the loop ends.
            const auto numRead = ::read (inotifyHandle, buffer, sizeof (buffer));

            if (numRead <= 0)
                return;

            for (ssize_t offset = 0; offset < numRead;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                const auto name = event->len > 0 ? juce::String::fromUTF8 (event->name) : juce::String();
                // Runs on this reader thread, not the message thread.
                owner.eventArrived (event->wd, event->mask, name);
                // Each record is the fixed header followed by len bytes of null-padded name.
                offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            }
        }
    }

    FileSystemWatcher& owner;
    const int inotifyHandle;
    const int wakeHandle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderThread)
};

//==============================================================================
FileSystemWatcher::FileSystemWatcher()
    : inotifyHandle (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
    // With no inotify there is no reader, and addFolder then returns false.
    if (inotifyHandle < 0)
    {
        logLine ("ERROR Watching folders is not available: " + describeError());
        return;
    }

    reader = std::make_unique<ReaderThread> (*this, inotifyHandle);

    // A failed eventfd or thread start leaves reader null, as when inotify is missing.
    if (! reader->canRun() || ! reader->startThread())
    {
        logLine ("ERROR Watching folders is not available: the watcher thread did not start");
        reader.reset();
    }
}

FileSystemWatcher::~FileSystemWatcher()
{
    // The reader is stopped first so eventArrived is no longer called, then the queued async
    // update and the timer are cancelled, and the handle is closed last, once nothing polls it.
    reader.reset();
    cancelPendingUpdate();
    stopTimer();

    if (inotifyHandle >= 0)
        ::close (inotifyHandle);
}

bool FileSystemWatcher::addFolder (const juce::File& folder)
{
    if (reader == nullptr)
        return false;

    const std::scoped_lock guard (lock);
    // inotify returns the same descriptor for a path already watched, so the map entry is
    // overwritten, not doubled.
    const auto watchDescriptor = ::inotify_add_watch (inotifyHandle, folder.getFullPathName().toRawUTF8(), watchMask);

    if (watchDescriptor < 0)
    {
        logLine ("ERROR Cannot watch folder " + folder.getFullPathName() + ": " + describeError());
        return false;
    }

    watchedFolders[watchDescriptor] = folder;
    return true;
}

void FileSystemWatcher::removeFolder (const juce::File& folder)
{
    const std::scoped_lock guard (lock);

    for (auto it = watchedFolders.begin(); it != watchedFolders.end();)
    {
        // Every descriptor mapped to the folder is removed; the IN_IGNORED each removal produces
        // then finds no entry and is dropped.
        if (it->second == folder)
        {
            ::inotify_rm_watch (inotifyHandle, it->first);
            it = watchedFolders.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void FileSystemWatcher::removeAllFolders()
{
    const std::scoped_lock guard (lock);

    for (const auto& [watchDescriptor, folder] : watchedFolders)
        ::inotify_rm_watch (inotifyHandle, watchDescriptor);

    // Events already queued are still delivered.
    watchedFolders.clear();
}

void FileSystemWatcher::coalesceEvents (int milliseconds)
{
    // Negative values become 0, meaning delivery on each async update with no timer.
    coalesceMilliseconds = juce::jmax (0, milliseconds);
}

void FileSystemWatcher::addListener (Listener* listener)
{
    listeners.add (listener);
}

void FileSystemWatcher::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void FileSystemWatcher::eventArrived (int watchDescriptor, uint32_t mask, const juce::String& name)
{
    {
        const std::scoped_lock guard (lock);
        const auto found = watchedFolders.find (watchDescriptor);

        // Events for descriptors no longer mapped, such as removed folders, are dropped.
        if (found == watchedFolders.end())
            return;

        const auto folder = found->second;

        // The folder itself went away: its watch is gone too.
        if ((mask & IN_IGNORED) != 0)
            watchedFolders.erase (found);

        // Create wins over delete, then moved-from and moved-to; modify, attribute, close-write
        // and the folder's own events count as updated.
        auto event = FileSystemEvent::fileUpdated;

        if ((mask & IN_CREATE) != 0)            event = FileSystemEvent::fileCreated;
        else if ((mask & IN_DELETE) != 0)       event = FileSystemEvent::fileDeleted;
        else if ((mask & IN_MOVED_FROM) != 0)   event = FileSystemEvent::fileRenamedOldName;
        else if ((mask & IN_MOVED_TO) != 0)     event = FileSystemEvent::fileRenamedNewName;

        // An event with no name concerns the folder itself and queues an empty file, which
        // delivery reports only as a folder change.
        pendingEvents.push_back ({ folder, name.isEmpty() ? juce::File() : folder.getChildFile (name), event });
    }

    // Triggered outside the lock; several events before the update runs collapse into one
    // callback.
    triggerAsyncUpdate();
}

void FileSystemWatcher::handleAsyncUpdate()
{
    // While the timer runs, later updates join the batch the first one started.
    if (coalesceMilliseconds == 0)
        deliverPendingEvents();
    else if (! isTimerRunning())
    {
        // Kept so that timerCallback can measure the real time elapsed.
        batchStartTime = juce::Time::getMillisecondCounter();
        startTimer (coalesceMilliseconds);
    }
}

void FileSystemWatcher::timerCallback()
{
    // The framework's timers may fire early by the time their thread had been
    // sleeping: wait out the rest of the coalescing time.
    const auto elapsed = static_cast<int> (juce::Time::getMillisecondCounter() - batchStartTime);

    if (elapsed < coalesceMilliseconds)
    {
        startTimer (coalesceMilliseconds - elapsed);
        return;
    }

    // Stopped before delivering so the next async update starts a fresh batch.
    stopTimer();
    deliverPendingEvents();
}

void FileSystemWatcher::deliverPendingEvents()
{
    std::vector<PendingEvent> events;

    {
        const std::scoped_lock guard (lock);
        // The lock is held only for the swap; listeners are called without it while the reader may
        // keep queueing.
        events.swap (pendingEvents);
    }

    juce::Array<juce::File> folders;
    std::vector<std::pair<juce::File, FileSystemEvent>> files;
    std::map<juce::String, size_t> fileIndexes;

    for (const auto& pending : events)
    {
        folders.addIfNotAlreadyThere (pending.folder);

        if (pending.file == juce::File())
            continue;

        // Keyed by full path, a file seen twice keeps its first place and its last event: created
        // and then modified reports fileUpdated.
        const auto [found, isNew] = fileIndexes.emplace (pending.file.getFullPathName(), files.size());

        if (isNew)
            files.emplace_back (pending.file, pending.event);
        else
            files[found->second].second = pending.event;
    }

    // Every file change is sent before any folder change.
    for (const auto& [file, event] : files)
        listeners.call ([&file = file, event = event] (Listener& l) { l.fileChanged (file, event); });

    for (const auto& folder : folders)
        listeners.call ([&folder] (Listener& l) { l.folderChanged (folder); });
}
