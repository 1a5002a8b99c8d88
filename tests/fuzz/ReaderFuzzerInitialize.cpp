// The readers' fuzzers need nothing set up but a quiet debugger output.

#include "LibFuzzerEntryPoints.h"
#include "QuietDebugOutput.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    silenceDebugOutput();
    return 0;
}
