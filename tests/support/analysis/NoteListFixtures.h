#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "support/NoteFixtures.h"

#include <initializer_list>
#include <memory>

/** A note of a test list: times in seconds of the source audio. */
struct TestNote
{
    float start, end;
    int pitch;
    float strength = 1.0f;
};

inline std::shared_ptr<NoteEventList> makeNoteList (std::initializer_list<TestNote> notes)
{
    auto list = std::make_shared<NoteEventList>();

    for (const auto& n : notes)
    {
        auto event = testnotes::makeNote (n.start, n.end, n.pitch);
        event->velocity = 0.5f;
        event->strength = n.strength;
        list->insert (std::move (event));
    }

    return list;
}

/** A result whose window is the region playing source [sourceStart, sourceEnd) from playbackStart. */
inline std::shared_ptr<AAudioToPitch::OutputResults> makeResult (std::initializer_list<TestNote> notes,
                                                                 double playbackStart = 0.0, double sourceStart = 0.0,
                                                                 double length = 100.0)
{
    auto result = std::make_shared<AAudioToPitch::OutputResults>();
    result->notes = makeNoteList (notes);
    result->playbackStart = playbackStart;
    result->playbackEnd = playbackStart + length;
    result->sourceStart = sourceStart;
    result->sourceEnd = sourceStart + length;
    return result;
}
