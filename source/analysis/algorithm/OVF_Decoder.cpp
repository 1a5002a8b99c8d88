/*
 * Decodes one analysis's onset, note and velocity matrices into note events. setActivations keeps
 * the three only when all exist and share one shape, so decode can index them alike; decode
 * collects onset candidates row by row, measures each on its note row, where a long enough silent
 * gap ends it and a clearly weaker re-onset is absorbed, and turns survivors into events with
 * averaged velocity and times in seconds. Parameters are copied at construction, with -1 pitch
 * bounds resolved to the model's range.
 */
#include "analysis/algorithm/OVF_Decoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr std::int32_t numPitchRows = 88;
constexpr std::int32_t minimumFrames = 5;
constexpr std::size_t reservedNotes = 1000;
// With strength 0.8, a next onset of 0.7 (below 0.72) is absorbed; 0.75 starts its own note.
constexpr float mergeRatio = 0.9f;
constexpr float earlyNoteStrength = 0.7f;
constexpr std::int32_t lastEarlyFrame = 3;

// Bass rows need a longer run before a silent gap may end the note.
std::int32_t minimumRunForRow (std::int32_t row) noexcept
{
    if (row <= 16)
        return 4;

    return row <= 24 ? 3 : 0;
}

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

struct Candidate
{
    std::int32_t row, start, length;
    float strength;
    bool merged;
};

bool hasShape (const Block2d<float>& m, std::int32_t rows, std::int32_t cols)
{
    // The size check keeps row access inside the data.
    return m.rows == rows && m.cols == cols && m.data.size() == static_cast<std::size_t> (rows) * static_cast<std::size_t> (cols);
}
} // namespace

OVF_Decoder::OVF_Decoder (std::int32_t hop, float rate, const DecoderParameters& params)
    : hopSize (hop), sampleRate (rate), parameters (params)
{
    if (parameters.minPitch == -1)
        parameters.minPitch = parameters.modelLowestPitch;

    if (parameters.maxPitch == -1)
        parameters.maxPitch = parameters.modelHighestPitch;
}

std::int32_t OVF_Decoder::getNumFrames() const
{
    return onset != nullptr ? onset->cols : 0;
}

void OVF_Decoder::setActivations (const AAudioToPitch::ActivationMap& activations)
{
    // Cleared first so a rejected map leaves nothing held and getNumFrames returns 0.
    onset.reset();
    note.reset();
    velocity.reset();

    const auto find = [&] (const char* name) -> std::shared_ptr<const Block2d<float>>
    {
        const auto it = activations.find (name);
        return it != activations.end() ? it->second : nullptr;
    };

    auto o = find ("onset"), n = find ("note"), v = find ("velocity");

    if (o == nullptr || n == nullptr || v == nullptr)
        return;

    if (! (hasShape (*o, o->rows, o->cols) && hasShape (*n, o->rows, o->cols) && hasShape (*v, o->rows, o->cols)))
        return;

    onset = std::move (o);
    note = std::move (n);
    velocity = std::move (v);
}

void OVF_Decoder::reset()
{
}

DecoderParameters& OVF_Decoder::getParameters()
{
    return parameters;
}

std::shared_ptr<NoteEventList> OVF_Decoder::decode()
{
    auto list = std::make_shared<NoteEventList>();
    list->reserve (static_cast<int> (reservedNotes));

    const auto frames = getNumFrames();

    // A null onset gives 0 frames, so this returns before dereferencing it; at least 5 frames also
    // keeps the velocity clamp range valid.
    if (frames < minimumFrames || onset->rows < 1 || std::isnan (onset->data[0]))
        return list;

    const auto rows = std::min (onset->rows, numPitchRows);

    // Onset candidates, ordered by row, then frame.
    std::vector<Candidate> candidates;
    candidates.reserve (reservedNotes);

    for (std::int32_t r = 0; r < rows; ++r)
    {
        const auto* onsetRow = onset->getRow (r);

        for (std::int32_t f = 0; f < frames; ++f)
            if (onsetRow[f] > parameters.onsetThreshold && std::isfinite (onsetRow[f]))
                candidates.push_back ({ r, f, 0, onsetRow[f], false });
    }

    // Lengths: a note runs until enough silent frames, or to the next onset on its row,
    // which it absorbs when that onset is clearly weaker and the note is still sounding.
    const auto numCandidates = candidates.size();
    // With the default endGapFrames of 1, two silent frames end a note.
    const auto gapToEnd = parameters.endGapFrames + 1;

    for (std::size_t i = 0; i < numCandidates; ++i)
    {
        auto& c = candidates[i];

        if (c.merged)
            continue;

        const auto* noteRow = note->getRow (c.row);
        const auto minRun = minimumRunForRow (c.row);
        auto nextIndex = i + 1;

        const auto boundaryAt = [&] (std::size_t index)
        {
            return index < numCandidates && candidates[index].row == c.row ? candidates[index].start : frames;
        };

        auto next = boundaryAt (nextIndex);
        std::int32_t silent = 0, k = c.start, end = 0;

        for (;;)
        {
            bool stopped = false;

            for (; k < next; ++k)
            {
                // At row 40, a note starting at frame 10 with frames 12 and 13 silent stops at k =
                // 14, giving end 12 and length 2.
                if (k - c.start >= minRun && silent >= gapToEnd)
                {
                    stopped = true;
                    break;
                }

                if (parameters.frameThreshold > finiteOrZero (noteRow[k]))
                    ++silent;
                else
                    silent = 0;
            }

            if (stopped)
            {
                end = k - silent;
                break;
            }

            // Reaching the next onset while still sounding, with a weaker onset there, absorbs it;
            // the scan resumes from the same k and silent count toward the following boundary.
            if (silent == 0 && next < frames && candidates[nextIndex].strength < c.strength * mergeRatio)
            {
                candidates[nextIndex].merged = true;
                next = boundaryAt (++nextIndex);
                continue;
            }

            // Otherwise the note ends one frame before the boundary, less any trailing silence.
            end = k - 1 - silent;
            break;
        }

        const auto length = end - c.start;
        // Nonempty notes are stretched to at least minNoteFrames, 2 by default.
        c.length = length <= 0 ? 0 : std::max (length, parameters.minNoteFrames);
    }

    const auto secondsAt = [this] (std::int32_t frame)
    {
        return static_cast<float> (hopSize * frame) / sampleRate + parameters.timeOffset;
    };

    for (const auto& c : candidates)
    {
        // Drops absorbed candidates, which keep length 0, and one-frame notes.
        if (c.length <= 1)
            continue;

        const auto* velocityRow = velocity->getRow (c.row);
        // Averages velocity over frames start-1 to start+1, shifted inward at the edges: start 0
        // uses frames 0 to 2.
        const auto k = std::clamp (c.start - 1, 0, frames - 3);

        auto e = std::make_unique<NoteEvent>();
        e->startFrame = c.start;
        e->endFrame = c.start + c.length;
        e->pitch = c.row + parameters.modelLowestPitch;
        e->velocity = (finiteOrZero (velocityRow[k + 1]) + finiteOrZero (velocityRow[k]) + finiteOrZero (velocityRow[k + 2])) * 0.33333334f;
        e->startTime = secondsAt (e->startFrame);
        e->endTime = secondsAt (e->endFrame);
        e->strength = c.strength;
        list->byStart.push_back (std::move (e));
    }

    list->sortLocked();

    // Long notes that start in the first frames get a fixed strength instead of their onset value.
    for (auto& e : list->byStart)
    {
        // After sorting, the scan stops at the first note after frame 3; earlier notes longer than
        // 3 frames get strength 0.7.
        if (e->startFrame > lastEarlyFrame)
            break;

        if (e->endFrame - e->startFrame > lastEarlyFrame)
            e->strength = earlyNoteStrength;
    }

    return list;
}
