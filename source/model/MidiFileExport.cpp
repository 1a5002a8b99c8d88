#include "model/MidiFileExport.h"

#include "plugin/logging/Logging.h"

#include <array>
#include <cmath>

namespace MidiFileExport
{
juce::int64 roundHalfToEven (double value)
{
    constexpr auto limit = 9.0e18;

    if (std::isnan (value))
        return 0;

    if (std::abs (value) >= limit)
        return value > 0.0 ? (juce::int64) limit : -(juce::int64) limit;

    const auto nearest = std::round (value);

    if (std::abs (value - std::trunc (value)) == 0.5)
        return (juce::int64) (2.0 * std::round (value / 2.0));

    return (juce::int64) nearest;
}

double clampTick (double tick)
{
    if (std::isnan (tick))
        return 0.0;

    return juce::jlimit (0.0, (double) maxTick, tick);
}

int sanitiseTicksPerQuarter (int ticksPerQuarter)
{
    return ticksPerQuarter >= 1 && ticksPerQuarter <= 32767 ? ticksPerQuarter : 960;
}

juce::MidiMessage makeTempoEvent (double bpm, double tick)
{
    const auto microseconds = 60000000.0 / bpm;
    const auto value = std::isnan (microseconds) ? 500000
                                                 : (int) roundHalfToEven (juce::jlimit (1.0, (double) 0xFFFFFF, microseconds));

    auto event = juce::MidiMessage::tempoMetaEvent (value);
    event.setTimeStamp (tick);
    return event;
}

juce::MidiMessage makeTimeSignatureEvent (int numerator, int denominator, double tick)
{
    // The file holds both as single bytes, the denominator as a power of two.
    auto event = juce::MidiMessage::timeSignatureMetaEvent (juce::jlimit (1, 255, numerator),
                                                           juce::jlimit (1, 1 << 16, denominator));
    event.setTimeStamp (tick);
    return event;
}

juce::MidiMessage makeKeySignatureEvent (int rootPitchClass, bool isMinor, double tick)
{
    static constexpr std::array<int, 12> major { 0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5 };
    static constexpr std::array<int, 12> minor { -3, 4, -1, -6, 1, -4, 3, -2, -7, 0, -5, 2 };

    const auto pitchClass = (size_t) (((rootPitchClass % 12) + 12) % 12);
    auto event = juce::MidiMessage::keySignatureMetaEvent (isMinor ? minor[pitchClass] : major[pitchClass], isMinor);
    event.setTimeStamp (tick);
    return event;
}

bool writeTwoTrackFile (const juce::File& target, const juce::MidiMessageSequence& conductor,
                        const juce::MidiMessageSequence& notes, int ticksPerQuarter)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (sanitiseTicksPerQuarter (ticksPerQuarter));
    midiFile.addTrack (conductor);
    midiFile.addTrack (notes);

    juce::TemporaryFile temporary (target);
    auto written = false;

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.openedOk() && midiFile.writeTo (out, 1))
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (written && temporary.overwriteTargetFileWithTemporary())
        return true;

    logLine ("ERROR Writing MIDI file: " + target.getFullPathName());
    return false;
}
} // namespace MidiFileExport
