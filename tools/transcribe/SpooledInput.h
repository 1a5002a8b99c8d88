#pragma once

#include "PrivateTemporaryFile.h"

#include <juce_core/juce_core.h>

/** What was read from an input that can be read only once (a pipe, a FIFO, a terminal),
    kept in a private temporary file that the tool reads as often as it needs.
*/
class SpooledInput
{
public:
    /** Reads the descriptor to its end, or refuses once more than maxBytes came. */
    SpooledInput (int descriptor, juce::int64 maxBytes);

    /** A path that reads the copy; valid while this object lives and getError() is empty. */
    juce::File getFile() const;

    /** Why the input could not be kept ("holds more than 2 GB, ...", or the temporary
        folder (TMPDIR) and the system's reason), or empty. */
    const juce::String& getError() const noexcept { return error; }

private:
    PrivateTemporaryFile copy;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (SpooledInput)
};

/** The most read from an input that can be read only once: 2 GB, over three hours of CD audio. */
constexpr juce::int64 maxSpooledInputBytes = 2LL * 1024 * 1024 * 1024;
