/*
 * Keeps one layer's notes in two sorted vectors and keeps them in step. byStart owns the events in
 * start order, and byEnd holds the same events in end order. insert, remove and removeAt take the
 * spin lock, renew the change stamp and change both vectors together. Bulk fills append to byStart
 * alone and are brought into line by sort() or rebuildEndIndex(). enter, tryEnter and exit make a
 * one-word spin lock that juce's scoped lock types drive. The audio thread takes it only through
 * tryEnter and reads positions with findPlayIndexes.
 */
#include "analysis/notes/NoteEventList.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace
{
// Grows a vector geometrically before an insertion, so that the insertion itself cannot
// throw half-way between the two indexes.
template <typename Vector>
void makeRoomForOneMore (Vector& v)
{
    // Example: an empty vector grows to 16 slots, and a full one of 16 grows to 32, so most
    // inserts allocate nothing.
    if (v.size() == v.capacity())
        v.reserve (std::max<std::size_t> (16, v.size() * 2));
}

// Lets lower_bound compare the owning pointers of byStart with a raw key in the full start order,
// address included, so it lands on the exact event.
bool startComesBefore (const std::unique_ptr<NoteEvent>& e, const NoteEvent* key) noexcept
{
    return NoteEventList::compareByStart (e.get(), key);
}

// Positions are returned as int, the type of the list's public indexes.
template <typename Iterator>
int indexIn (Iterator begin, Iterator position)
{
    return static_cast<int> (std::distance (begin, position));
}
} // namespace

// Orders by start time, then lower pitch, then later end, so that of two notes starting at 1.0 s
// on pitch 60 and ending at 2.0 s and 1.5 s, the longer one comes first.
bool NoteEventList::compareByStart (const NoteEvent* a, const NoteEvent* b) noexcept
{
    if (a->startTime != b->startTime)
        return a->startTime < b->startTime;

    if (a->pitch != b->pitch)
        return a->pitch < b->pitch;

    if (a->endTime != b->endTime)
        return a->endTime > b->endTime;

    // std::less gives a total order even for unrelated pointers, so two distinct events never
    // compare equal.
    return std::less<const NoteEvent*>() (a, b);
}

// Unlike the start order, there is no length step: equal end and pitch fall straight to the
// address.
bool NoteEventList::compareByEnd (const NoteEvent* a, const NoteEvent* b) noexcept
{
    if (a->endTime != b->endTime)
        return a->endTime < b->endTime;

    if (a->pitch != b->pitch)
        return a->pitch < b->pitch;

    return std::less<const NoteEvent*>() (a, b);
}

int NoteEventList::insert (std::unique_ptr<NoteEvent> event)
{
    // A null event stops here, before the lock is taken or the stamp renewed.
    jassert (event != nullptr);

    if (event == nullptr)
        return -1;

    const ScopedLockType lock (*this);
    renewChangeStamp();

    // Both vectors grow before either insert, so the two insertions below cannot fail between
    // them.
    makeRoomForOneMore (byStart);
    makeRoomForOneMore (byEnd);

    // The raw pointer is taken now, because the byStart insert below moves the unique_ptr away.
    auto* raw = event.get();
    // Because the address is the last key, this position is unique and sits next to no copy of the
    // same event.
    byEnd.insert (std::lower_bound (byEnd.begin(), byEnd.end(), raw, compareByEnd), raw);

    const auto startPos = std::lower_bound (byStart.begin(), byStart.end(), raw, startComesBefore);
    // vector::insert returns an iterator to the new element, and its distance from begin is the
    // index returned to the caller.
    return indexIn (byStart.begin(), byStart.insert (startPos, std::move (event)));
}

std::unique_ptr<NoteEvent> NoteEventList::remove (NoteEvent* event)
{
    if (event == nullptr)
        return {};

    const ScopedLockType lock (*this);

    const auto endPos = std::lower_bound (byEnd.begin(), byEnd.end(), event, compareByEnd);
    // Both positions are found before anything changes, so a failed lookup leaves the list and the
    // stamp untouched.
    const auto startPos = std::lower_bound (byStart.begin(), byStart.end(), event, startComesBefore);

    // An event whose keys changed inside the list (or that is not in it) would be found at
    // another event's place: removing that one would lose the wrong note.
    if (endPos == byEnd.end() || *endPos != event || startPos == byStart.end() || startPos->get() != event)
        return {};

    renewChangeStamp();
    // The owner is moved out before the erase, so erasing the slot destroys only an empty pointer.
    auto owned = std::move (*startPos);
    byStart.erase (startPos);
    byEnd.erase (endPos);
    return owned;
}

std::unique_ptr<NoteEvent> NoteEventList::removeAt (int index)
{
    const ScopedLockType lock (*this);
    renewChangeStamp();

    if (index < 0 || index >= static_cast<int> (byStart.size()))
        throw std::out_of_range ("NoteEventList::removeAt: index out of range");

    const auto startPos = byStart.begin() + index;
    auto* raw = startPos->get();
    // The event's entry in byEnd is found by its current keys, the same way remove() finds it.
    const auto endPos = std::lower_bound (byEnd.begin(), byEnd.end(), raw, compareByEnd);

    if (endPos != byEnd.end() && *endPos == raw)
        byEnd.erase (endPos);
    else
        jassertfalse; // byEnd out of step with byStart

    auto owned = std::move (*startPos);
    byStart.erase (startPos);
    return owned;
}

int NoteEventList::indexOf (const NoteEvent* event) const
{
    if (event == nullptr)
        return -1;

    const ScopedLockType lock (*this);
    const auto startPos = std::lower_bound (byStart.begin(), byStart.end(), event, startComesBefore);
    // The position comes from the full start order, so for an event not in the list it is the
    // place it would take, not a match.
    return startPos == byStart.end() ? -1 : indexIn (byStart.begin(), startPos);
}

// When the lengths match, byEnd is assumed to hold the same events and is only re-sorted. Example:
// a decoder appends 100 events to byStart while byEnd is empty, so byEnd is rebuilt with 100
// pointers and then sorted.
void NoteEventList::sort()
{
    if (byEnd.size() != byStart.size())
    {
        byEnd.clear();
        byEnd.reserve (byStart.size());

        for (auto& e : byStart)
            byEnd.push_back (e.get());
    }

    std::sort (byStart.begin(), byStart.end(), [] (const auto& a, const auto& b) { return compareByStart (a.get(), b.get()); });
    std::sort (byEnd.begin(), byEnd.end(), compareByEnd);
    renewChangeStamp();
}

void NoteEventList::sortLocked()
{
    const ScopedLockType lock (*this);
    sort();
}

// Unlike sort(), this always rebuilds byEnd and leaves byStart in the order it has.
void NoteEventList::rebuildEndIndex()
{
    const ScopedLockType lock (*this);
    byEnd.clear();
    byEnd.reserve (byStart.size());

    for (auto& e : byStart)
        byEnd.push_back (e.get());

    std::sort (byEnd.begin(), byEnd.end(), compareByEnd);
    renewChangeStamp();
}

// Compares times only, not the full orders. Example: with starts 0.5, 1.0, 1.0 and 2.0 and time
// 1.0, the first count is 1. It does not allocate, so it fits the audio thread under a tryEnter
// lock.
std::pair<int, int> NoteEventList::findPlayIndexes (float time) const noexcept
{
    const auto startPos = std::lower_bound (byStart.begin(), byStart.end(), time,
                                            [] (const auto& e, float t) { return e->startTime < t; });
    const auto endPos = std::lower_bound (byEnd.begin(), byEnd.end(), time,
                                          [] (const NoteEvent* e, float t) { return e->endTime < t; });

    return { indexIn (byStart.begin(), startPos), indexIn (byEnd.begin(), endPos) };
}

void NoteEventList::reserve (int count)
{
    // A negative count reserves nothing. byEnd is not reserved, because rebuilding it reserves its
    // own room.
    byStart.reserve (static_cast<std::size_t> (std::max (0, count)));
}

void NoteEventList::enter() const noexcept
{
    // exchange returns the old word, so the loop ends only when this thread turned a 0 into a 1.
    // The acquire pairs with the release in exit().
    while (lockWord.exchange (1, std::memory_order_acquire) != 0)
    {
    }
}

bool NoteEventList::tryEnter() const noexcept
{
    // When the lock is held, this writes 1 over 1 and so leaves it held by its owner.
    return lockWord.exchange (1, std::memory_order_acquire) == 0;
}

void NoteEventList::exit() const noexcept
{
    // The release makes every change made under the lock visible to the next thread that acquires
    // it.
    lockWord.store (0, std::memory_order_release);
}

void NoteEventList::renewChangeStamp() noexcept
{
    // The unsigned counter wraps to 0 after its largest value, and readers only look for a
    // difference.
    changeStamp.fetch_add (1, std::memory_order_relaxed);
}
