#pragma once

#include "platform/ara/ARATypes.h"

#include <initializer_list>

namespace testsupport
{
inline const std::initializer_list<int> majorScale { 0, 2, 4, 5, 7, 9, 11 };
inline const std::initializer_list<int> minorScale { 0, 2, 3, 5, 7, 8, 10 };

/** A host's key signature: a root on the circle of fifths (0 = C) and its scale's
    intervals above the root, from a position in quarters. */
inline ara::ARAContentKeySignature keyOf (int root, std::initializer_list<int> intervals, double position = 0.0)
{
    ara::ARAContentKeySignature key;
    key.root = root;
    key.position = position;

    for (auto interval : intervals)
        key.intervals[(size_t) interval] = 1;

    return key;
}
} // namespace testsupport
