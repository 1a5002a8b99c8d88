// Feeds arbitrary bytes to the processor's setStateInformation outside ARA hosts, as a
// damaged or hostile project would, then saves the state and restores it into a fresh
// processor: whatever was taken must save and restore again.

#include "LibFuzzerEntryPoints.h"
#include "ProcessHome.h"
#include "QuietDebugOutput.h"

#include "plugin/processor/PluginProcessor.h"
#include "support/plugin/StateRoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
/** What the whole run shares: a HOME of its own for the settings, logs and capture
    folder, JUCE, and one more instance of the plug-in.

    libFuzzer ends the process through exit(), so JUCE shuts down when this object is
    destroyed, among the statics. The framework's list of the objects it deletes at
    shutdown is a function-local static, made with the first such object; the desktop
    (one of them) is made here, while this object is being built, so that the list is
    destroyed after this object rather than before its shutdown walks the list.

    The other instance is what a host with two of them open has: while it lives, the
    keyboard's samples it loaded stay in the shared cache and the shared look-and-feel
    stays built, which every input's processors would otherwise decode and build again
    (nearly all the time of an input). Each input still gets processors of its own.
*/
struct FuzzEnvironment
{
    FuzzEnvironment()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::Desktop::getInstance();

        neighbour = std::make_unique<ZernoPluginProcessor>();
        neighbour->prepareToPlay (48000.0, 512);
    }

    ProcessHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ZernoPluginProcessor> neighbour;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    silenceDebugOutput();
    static FuzzEnvironment environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto trip = testsupport::StateRoundTrip::of (data, size);

    if (trip.savedAgain != trip.saved)
        __builtin_trap();

    return 0;
}
