#pragma once

#include "plugin/processor/PluginProcessor.h"

#include <cstddef>

namespace testsupport
{
/** A state's round trip outside ARA hosts: a fresh processor takes the state and saves
    it, another fresh one takes that save and saves again. What a restore keeps is what
    the next save writes, so the two saves are the same bytes. */
struct StateRoundTrip
{
    static StateRoundTrip of (const void* data, std::size_t size)
    {
        StateRoundTrip trip;
        trip.saved = restoreAndSave (data, size);
        trip.savedAgain = restoreAndSave (trip.saved.getData(), trip.saved.getSize());
        return trip;
    }

    static juce::MemoryBlock restoreAndSave (const void* data, std::size_t size)
    {
        ZernoPluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        processor.setStateInformation (data, (int) size);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock saved, savedAgain;
};
} // namespace testsupport
