#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host's current play position in seconds, asked of the processor's host play head
    at the time of the call rather than at the last audio block. Only Pro Tools' client
    offers such a question (its transport's sample position over the sample rate); the
    framework's standard play head has none, so this VST3 build answers 0.
    Message thread.
*/
double getHostCurrentPositionSeconds (juce::AudioProcessor& processor);
