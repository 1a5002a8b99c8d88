#pragma once

#include "support/TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace testsupport
{
/** Plays the audio through the processor block by block from the transport's position,
    as a host plays a track through an insert: the transport plays meanwhile and stops at
    the end. Channels the audio lacks get silence. afterBlock (given the block's number)
    runs after each block, for example to let the message thread work. */
inline void playThrough (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& audio,
                         TransportPlayHead& transport, int blockSize, const std::function<void (int)>& afterBlock = {})
{
    const int channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    transport.playing = true;
    int number = 0;

    for (int start = 0; start + blockSize <= audio.getNumSamples(); start += blockSize)
    {
        block.clear();

        for (int c = 0; c < juce::jmin (channels, audio.getNumChannels()); ++c)
            block.copyFrom (c, 0, audio, c, start, blockSize);

        processor.processBlock (block, midi);
        transport.advance (blockSize);

        if (afterBlock)
            afterBlock (number++);
    }

    transport.playing = false;
}
} // namespace testsupport
