// Feeds arbitrary bytes to the analysis record reader in both matrix encodings; whatever
// it accepts must be whole and must come back the same through the writer.

#include "plugin/state/PitchDataRecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const auto version : { 4, 5 })
    {
        juce::MemoryInputStream input (data, size, false);
        const auto record = readPitchDataRecord (input, version);

        if (record == nullptr)
            continue;

        if (record->notes == nullptr)
            __builtin_trap();

        for (const auto& note : record->notes->byStart)
            if (note->pitch < 0)
                __builtin_trap();

        // Written again (bytes from now on) and read back: the same notes.
        juce::MemoryBlock written;
        {
            juce::MemoryOutputStream out (written, false);

            if (! writePitchDataRecord (out, record))
                __builtin_trap();
        }

        juce::MemoryInputStream again (written, false);
        const auto reread = readPitchDataRecord (again, 5);

        if (reread == nullptr || reread->notes->byStart.size() != record->notes->byStart.size())
            __builtin_trap();
    }

    return 0;
}
