#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport
{
/** Bounds waits that a fault makes endless (a worker that never returns, a destructor that
    waits for one). When the guard still exists after its bound, the program ends with the
    running test's name and what it waited for: the test fails by name instead of holding
    the test command until the command's own limit.

    The message goes to the standard error the program had when the guard was made, so a
    test may capture standard error inside the guard's scope.
*/
class HangGuard
{
public:
    HangGuard (std::string whatIsAwaited, std::chrono::seconds boundToUse)
        : awaited (std::move (whatIsAwaited)), bound (boundToUse), output (dup (STDERR_FILENO)), watcher ([this] { watch(); })
    {
    }

    ~HangGuard()
    {
        {
            const std::scoped_lock lock (mutex);
            ended = true;
        }

        endedChanged.notify_one();
        watcher.join();
        close (output);
    }

    HangGuard (const HangGuard&) = delete;
    HangGuard& operator= (const HangGuard&) = delete;

private:
    void watch()
    {
        std::unique_lock lock (mutex);

        if (endedChanged.wait_for (lock, bound, [this] { return ended; }))
            return;

        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto name = test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : std::string ("a test");
        const auto message = name + " FAILED: waited more than " + std::to_string (bound.count()) + " s for " + awaited + "\n";
        [[maybe_unused]] const auto written = write (output, message.data(), message.size());
        std::_Exit (EXIT_FAILURE);
    }

    const std::string awaited;
    const std::chrono::seconds bound;
    const int output;
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;
    std::thread watcher; // last: it starts with everything it uses made
};
} // namespace testsupport
