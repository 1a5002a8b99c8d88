/*
 * Checks that getInstance hands every caller the same running thread while anyone holds it, and
 * that a call after the last holder lets go again yields a running thread.
 */
#include "playback/renderers/SharedTimeSliceThread.h"

#include <gtest/gtest.h>

TEST (SharedTimeSliceThread, OneRunningThreadWhileHeldAndANewOneAfterTheLastHolder)
{
    auto first = SharedTimeSliceThread::getInstance();
    auto second = SharedTimeSliceThread::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_TRUE (first->isThreadRunning());
    EXPECT_EQ (first->getThreadName(), juce::String ("Zerno ARA Sample Reading Thread"));

    // A weak_ptr does not keep the instance alive, so expired() shows exactly when the last holder
    // is gone.
    std::weak_ptr<SharedTimeSliceThread> watcher = first;
    first.reset();
    EXPECT_FALSE (watcher.expired());
    second.reset();
    EXPECT_TRUE (watcher.expired());

    auto again = SharedTimeSliceThread::getInstance();
    EXPECT_TRUE (again->isThreadRunning());
}
