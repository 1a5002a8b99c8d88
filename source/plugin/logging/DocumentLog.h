#pragma once

#include "platform/ScopedFlock.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The log of one document: a new date-stamped file in the log folder that becomes
    the process's current log while the document is open.

    Construction is the log set-up: the file is made with the welcome message, it
    becomes the current log and the machine's description is written. Destruction is
    the log shutdown: the current log is cleared (whichever document's it was), the
    log folder is pruned to its newest files and the logger is deleted.

    The process's standard output is left alone: it belongs to the host, which may
    print its own results there while a document is open.

    While the document is open its file is locked as in use, so that no prune, of this
    process or another, deletes it.

    Construct and destroy on the message thread.
*/
class DocumentLog
{
public:
    DocumentLog();
    ~DocumentLog();

    /** The file this document logs into. */
    juce::File getLogFile() const;

    /** The folder every document log goes into. */
    static juce::File getLogFolder();

    /** "Zerno 1.2.01  ---  Build date: " and the build date. */
    static juce::String getWelcomeMessage();

    /** Deletes all but the newest `filesToKeep` log files (by modification time) of
        the folder. Only the system's own log files count; others are left alone, and
        so is a log that an open document holds, even when more files then remain. */
    static void pruneLogFolder (const juce::File& folder, int filesToKeep);

    static constexpr int numLogFilesKept = 10;

private:
    std::unique_ptr<juce::FileLogger> logger;
    std::optional<ScopedFlock> inUse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentLog)
};
