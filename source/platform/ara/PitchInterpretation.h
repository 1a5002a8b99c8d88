#pragma once

#include "platform/ara/ARATypes.h"

namespace ara
{
/** The name of the pitch class at a circle-of-fifths index, in ASCII: 0 "C", 1 "G",
    -1 "F", 6 "F#", -7 "Cb". Beyond +-7 the spelling goes on with double sharps and flats
    ("G#" is 8, "F##" is 13, "Fb" is -8). */
juce::String getRootNameForCircleOfFifthsIndex (juce::int32 index);

/** True when the key uses the pitch class a minor third above its root. */
bool keySignatureUsesMinorThird (const ARAContentKeySignature& keySignature) noexcept;

/** The key's name: the root alone for major, root + "m" for natural minor, root + " Dorian",
    " Phrygian", " Lydian", " Mixolydian" or " Locrian" for those modes, and "" for any
    other set of intervals. */
juce::String getNameForKeySignature (const ARAContentKeySignature& keySignature);
} // namespace ara
