#pragma once

#include <vector>

/** Replaces a mono buffer by a version shifted by the given cents, of the same
    length, using Rubber Band's offline stretcher (high-quality pitch, the finer
    engine) at time ratio 1. Samples the stretcher does not deliver stay 0.

    Runs on an analysis worker thread; allocates and holds a second full-length
    buffer, so never on the audio thread.
*/
void pitchShiftCents (std::vector<float>& buffer, int sampleRate, int cents);
