#include "analysis/pitchmodel/PitchModel.h"

#include "model/Identifiers.h"

#include <cmath>

namespace
{
using EventVector = std::vector<std::unique_ptr<NoteEvent>>;

/** Moves the events that match from one index to the end of another, keeping the
    order of those that stay; returns how many moved. */
template <typename Predicate>
size_t moveMatching (EventVector& from, EventVector& to, Predicate&& matches)
{
    EventVector kept;
    kept.reserve (from.size());
    size_t moved = 0;

    for (auto& event : from)
    {
        if (matches (*event))
        {
            to.push_back (std::move (event));
            ++moved;
        }
        else
        {
            kept.push_back (std::move (event));
        }
    }

    from = std::move (kept);
    return moved;
}

/** Rebuilds the end index from the start index and sorts both; the caller holds the lock.
    Done after every pass that moved a note, so the end index never keeps a pointer to a
    note that left the list (the audio thread walks it). */
void rebuildIndexes (NoteEventList& list)
{
    list.byEnd.clear();
    list.byEnd.reserve (list.byStart.size());

    for (auto& event : list.byStart)
        list.byEnd.push_back (event.get());

    list.sort();
}
} // namespace

bool PitchModel::filterByWindow (Results* r)
{
    if (r == nullptr || r->notes == nullptr)
        return false;

    if (r->parkedNotes == nullptr)
        r->parkedNotes = std::make_shared<NoteEventList>();

    auto& shown = *r->notes;
    auto& held = *r->parkedNotes;

    const NoteEventList::ScopedLockType lock (shown);
    auto moved = moveMatching (shown.byStart, held.byStart, [&] (const NoteEvent& e) { return ! r->liesInWindow (e); });
    moved += moveMatching (held.byStart, shown.byStart, [&] (const NoteEvent& e) { return r->showsNote (e); });

    if (moved > 0)
        rebuildIndexes (shown);
    else
        shown.sort();

    return true;
}

bool PitchModel::filterByThreshold (Results* r, float threshold)
{
    if (r == nullptr || r->notes == nullptr)
        return false;

    // A NaN on either side counts as equal.
    if (std::isnan (threshold) || std::isnan (r->threshold) || threshold == r->threshold)
        return false;

    if (r->parkedNotes == nullptr)
        r->parkedNotes = std::make_shared<NoteEventList>();

    auto& shown = *r->notes;
    auto& held = *r->parkedNotes;

    const NoteEventList::ScopedLockType lock (shown);
    const auto countBefore = shown.byStart.size();

    if (threshold > r->threshold)
        moveMatching (shown.byStart, held.byStart, [&] (const NoteEvent& e) { return e.strength < threshold; });
    else
        moveMatching (held.byStart, shown.byStart, [&] (const NoteEvent& e) { return ! (e.strength < threshold); });

    rebuildIndexes (shown);
    r->threshold = threshold;
    return shown.byStart.size() != countBefore;
}

void PitchModel::applyWindowFilter (const std::string& layerKey)
{
    const juce::String key (layerKey);
    const auto result = getLayer (key);
    auto groupName = key;

    if (result != nullptr && findGroupIndex (groupName) >= 0 && result->notes != nullptr)
        filterByWindow (result.get());
}

bool PitchModel::applyThresholdFilter (const std::string& layerKey)
{
    const juce::String key (layerKey);
    const auto result = getLayer (key);
    auto groupName = key;
    const auto index = findGroupIndex (groupName);

    if (result == nullptr || index < 0 || result->notes == nullptr)
        return false;

    return filterByThreshold (result.get(), getGroupFloat (index, IDs::NoteStart));
}
