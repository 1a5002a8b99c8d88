#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Where a block lies on the host's timeline, in seconds, as the plug-in reads it outside
    ARA: the play position (playhead and sampler), a capture's start and span and the time
    of each transport snapshot all come from here. Nothing when the host gives no time.
    Real-time safe.
*/
juce::Optional<double> getHostTimeSeconds (const juce::AudioPlayHead::PositionInfo& position) noexcept;
