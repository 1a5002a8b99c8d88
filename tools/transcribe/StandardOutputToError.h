#pragma once

#include <juce_core/juce_core.h>

/** While it exists, whatever the process writes to standard output (C and C++ streams,
    and libraries writing to the descriptor) goes to standard error instead, so that
    messages of the engine and the runtime never mix into the program's own result.
    Made and destroyed on the main thread while no other thread writes.
*/
class StandardOutputToError
{
public:
    StandardOutputToError();
    ~StandardOutputToError();

private:
    int savedOutput = -1;

    JUCE_DECLARE_NON_COPYABLE (StandardOutputToError)
};
