#pragma once

#include "platform/ara/ARATypes.h"

namespace ara
{
/** Content the plug-in hands to the host (notes of a playback region, say). Built on the
    message thread; the host may then read it from any thread until it destroys it, so an
    implementation keeps its records unchanged after construction.
*/
class ContentReader
{
public:
    virtual ~ContentReader() = default;

    virtual juce::int32 getEventCount() = 0;

    /** The record of one event (ARAContentNote for notes); the host asks only for
        0 <= index < getEventCount(). */
    virtual const void* getDataForEvent (juce::int32 index) = 0;
};
} // namespace ara
