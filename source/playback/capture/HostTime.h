#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Where a block lies on the host's timeline, in seconds, as the plug-in reads it outside
    ARA: the play position (playhead and sampler), a capture's start and span and the time
    of each transport snapshot all come from here. Nothing when the host gives no time.
    Real-time safe.
*/
juce::Optional<double> getHostTimeSeconds (const juce::AudioPlayHead::PositionInfo& position) noexcept;

/** How far the host's loop end lies after the block's start, in seconds at the block's
    tempo, when the block's position carries the loop range: JUCE 7.0.5's VST3 client gives
    loop points, in quarters, only while the host cycles. Nothing otherwise. Real-time safe.
*/
std::optional<double> getSecondsToLoopEnd (const juce::AudioPlayHead::PositionInfo& position) noexcept;
