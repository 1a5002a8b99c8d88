#pragma once

#include <vector>

/** Scales a mono analysis buffer so that its largest magnitude becomes 1 / 1.05
    (the gain computed in double precision, applied in single). A silent buffer is
    left as it is rather than divided by zero.

    Analysis worker threads; touches every sample once.
*/
void normalisePeak (std::vector<float>& buffer);
