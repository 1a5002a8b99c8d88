#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** A file in the temporary folder (TMPDIR, else /tmp) that has no name: only this process
    reaches it, through its descriptor, and it goes when the process ends, however it ends.
    One thread at a time.
*/
class PrivateTemporaryFile
{
public:
    /** Makes the file; isOpen() tells whether that worked. */
    PrivateTemporaryFile();
    ~PrivateTemporaryFile();

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Appends all the bytes; false when the system could not (getErrorNumber says why). */
    bool append (const void* data, std::size_t size);

    /** Copies up to count bytes from position on; fewer at the end, -1 when the system
        could not read. */
    std::int64_t readAt (std::int64_t position, void* destination, std::size_t count) const;

    /** A path that reads the file while this object lives. */
    juce::File getPath() const;

    /** The system's error number of the last failure to make or write the file, or 0. */
    int getErrorNumber() const noexcept { return errorNumber; }

    /** Where the file is made. */
    static juce::File getFolder();

private:
    int descriptor = -1;
    int errorNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (PrivateTemporaryFile)
};
