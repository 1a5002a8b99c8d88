#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one thread of the process that fills the buffering readers of every ARA playback
    renderer ("Zerno ARA Sample Reading Thread").

    It exists while some renderer holds it: getInstance returns the running thread or
    starts a new one, and the last holder's release stops and destroys it.
*/
class SharedTimeSliceThread : public juce::TimeSliceThread
{
public:
    /** Any thread. */
    static std::shared_ptr<SharedTimeSliceThread> getInstance();

    ~SharedTimeSliceThread() override;

    static constexpr const char* threadName = "Zerno ARA Sample Reading Thread";

private:
    SharedTimeSliceThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedTimeSliceThread)
};
