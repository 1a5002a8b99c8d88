#include "plugin/processor/PluginProcessor.h"

// Called by JUCE's plug-in clients to make the processor the host asked for.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZernoPluginProcessor();
}
