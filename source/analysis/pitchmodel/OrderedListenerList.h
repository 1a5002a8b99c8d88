#pragma once

#include <algorithm>
#include <vector>

/** A listener list that calls its listeners from the first added to the last.

    A listener removed during a notification is not called later in that notification,
    and no other listener is skipped or called twice; a listener added during a
    notification is first called by the next one. Notifications may nest.

    Message thread only: no lock is taken.
*/
template <typename ListenerClass>
class OrderedListenerList
{
public:
    /** Adds a listener at the end; a null or already registered listener is ignored. */
    void add (ListenerClass* listener)
    {
        if (listener == nullptr || contains (listener))
            return;

        listeners.push_back (listener);
        everAdded = true;
    }

    void remove (ListenerClass* listener)
    {
        const auto found = std::find (listeners.begin(), listeners.end(), listener);

        if (found == listeners.end())
            return;

        const auto position = (int) (found - listeners.begin());
        listeners.erase (found);

        for (auto* iteration : iterations)
        {
            if (position < iteration->end)
                --iteration->end;

            if (position <= iteration->index)
                --iteration->index;
        }
    }

    bool contains (const ListenerClass* listener) const
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    int size() const noexcept { return (int) listeners.size(); }

    /** Calls callback (listener&) on every listener, in the order they were added. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        if (! everAdded)
            return;

        Iteration iteration { 0, (int) listeners.size() };
        iterations.push_back (&iteration);

        for (; iteration.index < iteration.end; ++iteration.index)
            if (auto* listener = listeners[(size_t) iteration.index])
                callback (*listener);

        iterations.erase (std::find (iterations.begin(), iterations.end(), &iteration));
    }

private:
    struct Iteration
    {
        int index;
        int end;
    };

    std::vector<ListenerClass*> listeners;
    std::vector<Iteration*> iterations;
    bool everAdded = false;
};
