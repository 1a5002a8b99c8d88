// Feeds arbitrary bytes to the analysis record reader in both matrix encodings; whatever
// it accepts must be whole and must come back the same through the writer.

#include "LibFuzzerEntryPoints.h"
#include "plugin/state/PitchDataRecord.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace
{
using StoredNote = std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t>;

/** The kept fields of every note, shown or held back, as their bits: the writer files a
    note in the list its values give it, so only the notes of both lists together stay. */
std::vector<StoredNote> allNotes (const AAudioToPitch::OutputResults& results)
{
    std::vector<StoredNote> notes;

    for (const auto* list : { results.notes.get(), results.parkedNotes.get() })
        for (const auto& note : list->byStart)
            notes.emplace_back (std::bit_cast<std::uint32_t> (note->startTime), std::bit_cast<std::uint32_t> (note->endTime),
                                note->pitch, std::bit_cast<std::uint32_t> (note->loadVelocity()),
                                std::bit_cast<std::uint32_t> (note->strength));

    std::sort (notes.begin(), notes.end());
    return notes;
}

juce::MemoryBlock written (const std::shared_ptr<AAudioToPitch::OutputResults>& results)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);

    if (! writePitchDataRecord (out, results))
        __builtin_trap();

    out.flush();
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const auto version : { 4, 5 })
    {
        juce::MemoryInputStream input (data, size, false);
        const auto record = readPitchDataRecord (input, version);

        if (record == nullptr)
            continue;

        if (record->notes == nullptr || record->parkedNotes == nullptr)
            __builtin_trap();

        for (const auto& note : record->notes->byStart)
            if (note->pitch < 0)
                __builtin_trap();

        // Written (bytes from now on) and read back: the same notes, and written again the
        // same bytes.
        const auto first = written (record);
        juce::MemoryInputStream again (first, false);
        const auto reread = readPitchDataRecord (again, pitchDataByteMatrixVersion);

        if (reread == nullptr || allNotes (*reread) != allNotes (*record))
            __builtin_trap();

        if (written (reread) != first)
            __builtin_trap();
    }

    return 0;
}
