#pragma once

#include <functional>
#include <vector>

/** Replaces a mono buffer by a version shifted by the given cents, of the same
    length, using Rubber Band's offline stretcher (high-quality pitch, the finer
    engine) at time ratio 1. Samples the stretcher does not deliver stay 0.

    shouldStop is asked between blocks: the shift of a long recording takes longer than
    its model run, and a cancelled analysis must not wait for it. A stopped shift leaves
    the buffer as it was and answers false.

    Runs on an analysis worker thread; allocates and holds a second full-length
    buffer, so never on the audio thread.
*/
bool pitchShiftCents (std::vector<float>& buffer, int sampleRate, int cents,
                      const std::function<bool()>& shouldStop = {});
