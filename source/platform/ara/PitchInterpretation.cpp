/*
 * Names key signatures. A circle-of-fifths index becomes a letter followed by sharps or flats. A
 * key's twelve interval flags are matched against seven fixed modes to pick the suffix.
 */
#include "platform/ara/PitchInterpretation.h"

namespace ara
{
namespace
{
    using IntervalSet = std::array<bool, 12>;

    constexpr IntervalSet makeSet (std::initializer_list<int> intervals)
    {
        IntervalSet set {};

        for (auto interval : intervals)
            set[(size_t) interval] = true;

        return set;
    }

    struct Mode
    {
        IntervalSet intervals;
        const char* suffix;
    };

    const Mode modes[] = {
        { makeSet ({ 0, 2, 4, 5, 7, 9, 11 }), "" },
        { makeSet ({ 0, 2, 3, 5, 7, 8, 10 }), "m" },
        { makeSet ({ 0, 2, 3, 5, 7, 9, 10 }), " Dorian" },
        { makeSet ({ 0, 1, 3, 5, 7, 8, 10 }), " Phrygian" },
        { makeSet ({ 0, 2, 4, 6, 7, 9, 11 }), " Lydian" },
        { makeSet ({ 0, 2, 4, 5, 7, 9, 10 }), " Mixolydian" },
        { makeSet ({ 0, 1, 3, 5, 6, 8, 10 }), " Locrian" },
    };

    // Rounds toward negative infinity, unlike plain division: floorDivide (-6, 7) is -1 because -6
    // / 7 is 0 with a nonzero remainder, while floorDivide (7, 7) is 1.
    int floorDivide (int value, int divisor) noexcept
    {
        const auto quotient = value / divisor;
        return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
    }
} // namespace

juce::String getRootNameForCircleOfFifthsIndex (juce::int32 index)
{
    // Letters in fifths order starting one fifth below C, so index -1 is F and 5 is B;
    // every lap of seven fifths adds one sharp (or, going down, one flat).
    static constexpr char letters[] = { 'F', 'C', 'G', 'D', 'A', 'E', 'B' };
    // Example: index 6 gives step 7, laps 1 and letters[0], so "F" plus one sharp, "F#". Index -7
    // gives step -6, laps -1 and letters[1], so "C" plus one flat, "Cb".
    const auto step = (int) index + 1;
    const auto laps = floorDivide (step, 7);
    juce::String name = juce::String::charToString (letters[step - laps * 7]);

    for (int i = 0; i < std::abs (laps); ++i)
        name << (laps > 0 ? "#" : "b");

    return name;
}

bool keySignatureUsesMinorThird (const ARAContentKeySignature& keySignature) noexcept
{
    return keySignature.intervals[3] != 0;
}

juce::String getNameForKeySignature (const ARAContentKeySignature& keySignature)
{
    IntervalSet used {};

    // Only whether each entry is nonzero matters for the match, not the value itself.
    for (size_t i = 0; i < used.size(); ++i)
        used[i] = keySignature.intervals[i] != 0;

    // The match is exact on all twelve flags, so a key with an extra or a missing interval gets an
    // empty name.
    for (const auto& mode : modes)
        if (mode.intervals == used)
            return getRootNameForCircleOfFifthsIndex (keySignature.root) + mode.suffix;

    return {};
}
} // namespace ara
