/*
 * Measures NoteEventList insert and remove, one note at a time, on 10,000 random notes spread over
 * 600 s. Both benchmarks pause the timer while building their notes, so only the insert or remove
 * calls are timed. The remove benchmark first fills the list, then shuffles raw pointers it kept
 * before the list took ownership.
 */
#include "analysis/notes/NoteEventList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace
{
constexpr int numNotes = 10000;

std::vector<std::unique_ptr<NoteEvent>> makeRandomNotes()
{
    // The fixed seed gives every iteration the same set of notes.
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> time (0.0f, 600.0f), length (0.05f, 2.0f);
    // Pitches run from 21 to 108 inclusive, the 88 piano keys.
    std::uniform_int_distribution<int> pitch (21, 108);
    std::vector<std::unique_ptr<NoteEvent>> notes;

    for (int i = 0; i < numNotes; ++i)
    {
        auto e = std::make_unique<NoteEvent>();
        e->startTime = time (rng);
        e->endTime = e->startTime + length (rng);
        e->pitch = pitch (rng);
        notes.push_back (std::move (e));
    }

    return notes;
}
} // namespace

// Inserting 10,000 notes one by one in random time order, as edits or pastes do.
static void BM_InsertTenThousandNotes (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto notes = makeRandomNotes();
        NoteEventList list;
        state.ResumeTiming();

        for (auto& e : notes)
            list.insert (std::move (e));

        benchmark::DoNotOptimize (list.byStart.data());
    }
}

// Removing 10,000 notes one by one, by pointer, in random order.
static void BM_RemoveTenThousandNotes (benchmark::State& state)
{
    // The engine lives outside the loop, so each iteration removes the notes in a different order.
    std::mt19937 rng (5);

    for (auto _ : state)
    {
        state.PauseTiming();
        NoteEventList list;
        std::vector<NoteEvent*> order;

        for (auto& e : makeRandomNotes())
        {
            // The pointer is taken before the move, because afterwards the unique_ptr is empty and
            // the list owns the note.
            order.push_back (e.get());
            list.insert (std::move (e));
        }

        std::shuffle (order.begin(), order.end(), rng);
        state.ResumeTiming();

        for (auto* e : order)
            benchmark::DoNotOptimize (list.remove (e));
    }
}

BENCHMARK (BM_InsertTenThousandNotes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RemoveTenThousandNotes)->Unit (benchmark::kMillisecond);
