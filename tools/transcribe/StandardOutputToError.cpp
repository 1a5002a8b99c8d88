/*
 * Saves descriptor 1 with dup, points it at standard error, and restores it on destruction,
 * flushing C and C++ buffers before each switch so buffered text goes where it was written.
 */
#include "StandardOutputToError.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
void flushStandardOutput()
{
    std::cout.flush();
    std::fflush (stdout);
}
} // namespace

StandardOutputToError::StandardOutputToError()
{
    flushStandardOutput();
    savedOutput = ::dup (STDOUT_FILENO);

    if (savedOutput >= 0)
        ::dup2 (STDERR_FILENO, STDOUT_FILENO);
}

StandardOutputToError::~StandardOutputToError()
{
    flushStandardOutput();

    if (savedOutput >= 0)
    {
        ::dup2 (savedOutput, STDOUT_FILENO);
        ::close (savedOutput);
    }
}
