#pragma once

#include "analysis/notes/NoteEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/** The notes of one layer, owned by the list and kept in two sorted indexes: byStart
    (start time, pitch, longer note first, address) and byEnd (end time, pitch, address).
    Both orders end with the address, so a binary search for an event of the list lands
    exactly on it.

    Always held through a shared pointer. Every writer of a shared list runs on the
    message thread; the message thread reads byStart and byEnd directly. The only reader
    on another thread is the MIDI player on the audio thread, which takes the spin lock
    with tryEnter() only and skips the list when it is busy.

    Keys (startTime, endTime, pitch) of an event must not change while it is in the list:
    take it out with remove(), change it and insert() it again, or change keys of several
    events while holding the lock and then call sort().

    The change stamp is a counter renewed by every change; readers that cache positions
    treat any difference from the stamp they saw as a change.
*/
class NoteEventList
{
public:
    using ScopedLockType = juce::GenericScopedLock<NoteEventList>;
    using ScopedTryLockType = juce::GenericScopedTryLock<NoteEventList>;

    NoteEventList() = default;

    /** Start order: start time, then lower pitch, then later end, then lower address. */
    static bool compareByStart (const NoteEvent* a, const NoteEvent* b) noexcept;

    /** End order: end time, then lower pitch, then lower address. */
    static bool compareByEnd (const NoteEvent* a, const NoteEvent* b) noexcept;

    /** Files the event at its place in both orders and returns its index in byStart.
        Message thread (or the only owner); takes the lock by spinning.
    */
    int insert (std::unique_ptr<NoteEvent> event);

    /** Takes the event out of both indexes and hands it back.
        Returns nullptr and changes nothing when the event is not found in both indexes
        under its current keys (for instance after its keys changed inside the list).
        Message thread; takes the lock by spinning.
    */
    std::unique_ptr<NoteEvent> remove (NoteEvent* event);

    /** Takes the event at this index of byStart out of both indexes and hands it back.
        An index outside the list throws std::out_of_range with the lock released and
        every event kept; the stamp is renewed either way.
        Message thread; takes the lock by spinning.
    */
    std::unique_ptr<NoteEvent> removeAt (int index);

    /** The lower-bound position of the event in start order: its index when it is in the
        list, otherwise where it would be inserted; -1 when that lies past the last event.
        Message thread; takes the lock by spinning. Does not renew the stamp.
    */
    int indexOf (const NoteEvent* event) const;

    /** Re-sorts both indexes, first rebuilding byEnd from byStart when their lengths
        differ, and renews the stamp. The caller holds the lock.
    */
    void sort();

    /** sort() under the lock. */
    void sortLocked();

    /** Rebuilds byEnd from byStart under the lock and renews the stamp. */
    void rebuildEndIndex();

    /** For time t: the count of events starting before t (position in byStart) and the
        count of events ending before t (position in byEnd).
        The caller holds the lock; real-time safe.
    */
    std::pair<int, int> findPlayIndexes (float time) const noexcept;

    /** Reserves room in byStart for a bulk fill. */
    void reserve (int count);

    /** Takes the spin lock, spinning without pause until it is free.
        Never called on the audio thread.
    */
    void enter() const noexcept;

    /** Tries once to take the spin lock; true when it was free and is now held.
        Any thread; real-time safe.
    */
    bool tryEnter() const noexcept;

    /** Releases the spin lock. */
    void exit() const noexcept;

    /** The stamp of the last change. Any thread; real-time safe. */
    std::uint32_t getChangeStamp() const noexcept { return changeStamp.load (std::memory_order_relaxed); }

    /** The owning index, in start order. A bulk fill (decoder, record reader) may append
        here alone and then call sortLocked() or rebuildEndIndex() before sharing the list.
    */
    std::vector<std::unique_ptr<NoteEvent>> byStart;

    /** The same events in end order (not owning). */
    std::vector<NoteEvent*> byEnd;

private:
    void renewChangeStamp() noexcept;

    mutable std::atomic<std::int32_t> lockWord { 0 };
    std::atomic<std::uint32_t> changeStamp { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEventList)
};
