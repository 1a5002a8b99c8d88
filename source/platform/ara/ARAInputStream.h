#pragma once

#include "platform/ara/ARAHostInterfaces.h"

namespace ara
{
/** Reads a host archive during the host's restore call (message thread). A failed host
    read sets failed() and reads nothing; reading never passes the archive's end.
*/
class ARAInputStream : public juce::InputStream
{
public:
    ARAInputStream (ARAArchivingController& controller, ARAHostRef archiveReader);

    juce::int64 getTotalLength() override { return size; }
    int read (void* destBuffer, int maxBytesToRead) override;
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }
    /** Clamped to the archive: always succeeds. */
    bool setPosition (juce::int64 newPosition) override;

    /** True once a host read failed. */
    bool failed() const noexcept { return readFailed; }

private:
    ARAArchivingController& archivingController;
    ARAHostRef reader;
    juce::int64 size;
    juce::int64 position = 0;
    bool readFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAInputStream)
};
} // namespace ara
