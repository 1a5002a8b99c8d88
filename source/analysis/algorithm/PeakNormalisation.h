#pragma once

#include <vector>

/** The largest magnitude at which a mono analysis buffer still counts as silence: two
    steps of 16-bit audio (about -84 dBFS), what the dither of a silent 16-bit take
    reaches on two channels summed. Taken as 2 / 32767 so that readers scaling a step
    by 1 / 32767 rather than 1 / 32768 see the same silence.
*/
constexpr float silenceLevel = 2.0f / 32767.0f;

/** True when no sample's magnitude is above silenceLevel (an empty buffer included).
    Any thread; touches every sample once.
*/
bool isSilence (const std::vector<float>& buffer);

/** Scales a mono analysis buffer so that its largest magnitude becomes 1 / 1.05
    (the gain computed in double precision, applied in single) and returns true.
    A buffer that is silence (see isSilence) is left as it is and false returned:
    scaled to full scale, dither would be analysed as loud noise.

    Analysis worker threads; touches every sample at most twice.
*/
bool normalisePeak (std::vector<float>& buffer);
