#pragma once

#include "platform/ara/ARAHostInterfaces.h"

namespace ara
{
/** Writes into a host archive during the host's store call (message thread). Each write
    goes to the host at the current position; a failed write leaves the position where it
    was and returns false.
*/
class ARAOutputStream : public juce::OutputStream
{
public:
    ARAOutputStream (ARAArchivingController& controller, ARAHostRef archiveWriter);

    bool write (const void* dataToWrite, size_t numberOfBytes) override;
    juce::int64 getPosition() override { return position; }
    /** Always succeeds: the host archive is written at explicit positions. */
    bool setPosition (juce::int64 newPosition) override;
    void flush() override {}

    /** True once any write failed. */
    bool failed() const noexcept { return writeFailed; }

private:
    ARAArchivingController& archivingController;
    ARAHostRef writer;
    juce::int64 position = 0;
    bool writeFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAOutputStream)
};
} // namespace ara
