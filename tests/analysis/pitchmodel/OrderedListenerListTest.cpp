/*
 * Tests OrderedListenerList, which calls listeners in the order they were first added. Each Probe
 * logs its name and can run an extra action from inside the call. The cases cover duplicate and
 * null additions, listeners removed or added during a notification, and a notification started
 * from within another.
 */
#include "analysis/pitchmodel/OrderedListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
struct Probe
{
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onCall;

    // The name is logged before onCall runs, so a listener always appears in the log before
    // anything it changes.
    void called()
    {
        log->push_back (name);

        if (onCall)
            onCall();
    }
};

struct Fixture
{
    std::vector<std::string> log;
    Probe a { "a", &log, {} }, b { "b", &log, {} }, c { "c", &log, {} };
    OrderedListenerList<Probe> list;

    void notify() { list.call ([] (Probe& p) { p.called(); }); }
};
} // namespace

TEST (OrderedListenerList, CallsInOrderOfAdditionOnceEach)
{
    Fixture f;
    f.list.add (&f.a);
    f.list.add (&f.b);
    // The second add of a and the null add are ignored, so each listener is called once.
    f.list.add (&f.a);
    f.list.add (nullptr);
    f.list.add (&f.c);

    f.notify();
    EXPECT_EQ (f.log, (std::vector<std::string> { "a", "b", "c" }));
}

TEST (OrderedListenerList, RemovalDuringANotification)
{
    struct Case
    {
        const char* what;
        std::function<void (Fixture&)> arrange;
        std::vector<std::string> first, second;
    };

    // A listener removed later in the pass is skipped at once. One removed earlier is only missed
    // next time. One added mid-pass waits for the next notification.
    const Case cases[] = {
        { "a listener removing itself", [] (Fixture& f) { f.b.onCall = [&f] { f.list.remove (&f.b); }; },
          { "a", "b", "c" }, { "a", "c" } },
        { "a listener removing the next one", [] (Fixture& f) { f.a.onCall = [&f] { f.list.remove (&f.b); }; },
          { "a", "c" }, { "a", "c" } },
        { "a listener removing an earlier one", [] (Fixture& f) { f.b.onCall = [&f] { f.list.remove (&f.a); }; },
          { "a", "b", "c" }, { "b", "c" } },
        { "a listener added during a notification", [] (Fixture& f) { f.a.onCall = [&f] { f.list.add (&f.c); }; },
          { "a", "b" }, { "a", "b", "c" } },
    };

    for (const auto& testCase : cases)
    {
        Fixture f;
        f.list.add (&f.a);
        f.list.add (&f.b);

        // The adding case must start without c, because c is what its listener adds.
        if (std::string (testCase.what) != "a listener added during a notification")
            f.list.add (&f.c);

        testCase.arrange (f);
        f.notify();
        EXPECT_EQ (f.log, testCase.first) << testCase.what;

        f.log.clear();
        // Clearing the actions makes the second pass show only the lasting effect of the first.
        f.a.onCall = f.b.onCall = nullptr;
        f.notify();
        EXPECT_EQ (f.log, testCase.second) << testCase.what;
    }
}

TEST (OrderedListenerList, NestedNotificationsRunToTheirEndFirst)
{
    Fixture f;
    f.list.add (&f.a);
    f.list.add (&f.b);
    f.list.add (&f.c);

    bool nested = false;
    // On the outer pass, a removes c and notifies once more. The inner pass runs a and b to its
    // end, then the outer pass resumes with b and skips the removed c: a, a, b, b.
    f.a.onCall = [&]
    {
        if (! nested)
        {
            nested = true;
            f.list.remove (&f.c);
            f.notify();
        }
    };

    f.notify();
    EXPECT_EQ (f.log, (std::vector<std::string> { "a", "a", "b", "b" }));
}
