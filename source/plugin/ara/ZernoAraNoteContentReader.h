#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "platform/ara/ContentReader.h"

#include <memory>
#include <vector>

/** The notes of one playback region as ARA note content, in playback time.

    The record's notes are in seconds of the region's audio source; each is moved by the
    region's offset (playback start - source start) so the host gets them where they
    sound on its timeline, and the host's range is compared in that time too.

    Built on the message thread; read from any thread afterwards (never changed again).
*/
class ZernoAraNoteContentReader : public ara::ContentReader
{
public:
    /** range may be null (every note). */
    ZernoAraNoteContentReader (std::shared_ptr<AAudioToPitch::OutputResults> record, const ara::ARAContentTimeRange* range,
                               double playbackOffset);

    juce::int32 getEventCount() override { return (juce::int32) notes.size(); }
    const void* getDataForEvent (juce::int32 index) override { return &notes[(size_t) index]; }

private:
    std::vector<ara::ARAContentNote> notes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoAraNoteContentReader)
};
