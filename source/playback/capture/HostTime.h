#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Where a block lies on the host's timeline, in seconds, as the plug-in reads it outside
    ARA: the play position (playhead and sampler), a capture's start and span and the time
    of each transport snapshot all come from here. Nothing when the host gives no time.
    Real-time safe.
*/
juce::Optional<double> getHostTimeSeconds (const juce::AudioPlayHead::PositionInfo& position) noexcept;

/** A block's place in quarters and its tempo, and the host's loop range when the block
    carries it.
*/
struct HostQuarters
{
    double position = 0.0;
    double bpm = 120.0;
    std::optional<double> loopEnd;
    double loopStart = 0.0; // with loopEnd only
};

/** The block's quarters, when the host gives them with a usable tempo. The loop end comes
    only with the looping flag: JUCE 7.0.5's VST3 client reads the loop points and the flag
    from different host flags, and points without the flag are a range the host does not
    cycle over. Real-time safe.
*/
std::optional<HostQuarters> getHostQuarters (const juce::AudioPlayHead::PositionInfo& position) noexcept;
