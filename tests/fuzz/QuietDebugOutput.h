#pragma once

#include <iostream>

/** Every log line is echoed to the debugger output, std::cerr here, and a reader that
    refuses most of what the fuzzer hands it would fill the run's log with them. The
    stream writes nothing from here on; libFuzzer and the sanitizers write to the file
    descriptor itself and still report. */
inline void silenceDebugOutput()
{
    std::cerr.rdbuf (nullptr);
}
