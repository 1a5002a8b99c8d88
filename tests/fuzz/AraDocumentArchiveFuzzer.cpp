// Feeds arbitrary bytes to the ARA document archive reader, as a damaged or hostile host
// project would, with and without document data.

#include "LibFuzzerEntryPoints.h"
#include "plugin/state/AraDocumentArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const auto documentData : { true, false })
    {
        juce::MemoryInputStream input (data, size, false);
        AraDocumentArchive::ReadCallbacks callbacks;
        callbacks.groupTree = [] (const juce::ValueTree& tree) { (void) tree.getNumChildren(); };
        callbacks.region = [] (AraDocumentArchive::RegionRecord region)
        {
            // Every record handed over is whole: its lists are sorted and readable.
            if (region.record == nullptr || region.record->notes == nullptr)
                __builtin_trap();

            for (const auto& note : region.record->notes->byStart)
                (void) note->pitch;
        };
        callbacks.progress = [] (float progress)
        {
            if (! (progress >= 0.0f && progress < 1.0f))
                __builtin_trap();
        };
        AraDocumentArchive::read (input, documentData, callbacks);
    }

    return 0;
}
