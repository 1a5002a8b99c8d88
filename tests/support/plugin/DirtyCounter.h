#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
/** The host's side of the processor's hidden "state changed" parameter (its first):
    counts the changes the host is told of. */
struct DirtyCounter : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == 0)
            ++count;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count = 0;
};
} // namespace testsupport
