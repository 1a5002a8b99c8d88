/*
 * Always answers 0.0 and never consults the processor.
 */
#include "plugin/processor/HostPlayPosition.h"

double getHostCurrentPositionSeconds (juce::AudioProcessor& processor)
{
    juce::ignoreUnused (processor);
    return 0.0;
}
