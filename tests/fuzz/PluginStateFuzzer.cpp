// Feeds arbitrary bytes to the processor's setStateInformation outside ARA hosts, as a
// damaged or hostile project would, then saves the state and restores it into a fresh
// processor: whatever was taken must save and restore again.

#include "plugin/PluginProcessor.h"

#include "support/TemporaryHome.h"

#include <cstddef>
#include <cstdint>

namespace
{
/** The process's settings, logs and capture folder live in a HOME of their own. */
struct FuzzEnvironment
{
    testsupport::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static FuzzEnvironment environment;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ZernoPluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    ZernoPluginProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock savedAgain;
    restored.getStateInformation (savedAgain);

    // What a restore keeps is what the next save writes.
    if (savedAgain != saved)
        __builtin_trap();

    return 0;
}
