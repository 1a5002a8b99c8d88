#include "plugin/state/PitchDataRecord.h"

#include "model/CheckedStreamReader.h"
#include "plugin/logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const char* const savedDataError = "ERROR Reading ARA saved data!";
const char* const savedPitchDataError = "ERROR Reading ARA saved pitch data!";

const std::string noteMatrixName = "note";

constexpr int maxMatrixRows = 1000;

// Bytes of one stored note: start, end, pitch, velocity, strength.
constexpr juce::int64 storedNoteSize = 4 + 4 + 1 + 4 + 4;

// A stream of unknown length cannot bound a matrix by its bytes; about 100 hours of
// frames is then the most a record may claim.
constexpr juce::int64 maxColumnsOfUnboundedStream = 1 << 24;

constexpr float byteToValue = 0.003921569f;

std::uint8_t valueToByte (float value) noexcept
{
    if (std::isnan (value))
        return 255;

    return static_cast<std::uint8_t> (juce::jlimit (0.0f, 1.0f, value) * 255.0f);
}

bool writeMatrix (juce::OutputStream& out, const Block2d<float>& matrix)
{
    if (! out.writeString (noteMatrixName) || ! out.writeInt (matrix.rows) || ! out.writeInt (matrix.cols))
        return false;

    std::vector<std::uint8_t> row (static_cast<std::size_t> (matrix.cols));

    for (std::int32_t r = 0; r < matrix.rows; ++r)
    {
        const auto* values = matrix.getRow (r);

        for (std::int32_t c = 0; c < matrix.cols; ++c)
            row[static_cast<std::size_t> (c)] = valueToByte (values[c]);

        if (! row.empty() && ! out.write (row.data(), row.size()))
            return false;
    }

    return true;
}

/** The order notes are written in: start order by value (start, lower pitch, later end),
    then velocity and strength. Floats compare in IEEE total order, so only notes that are
    written alike compare equal. */
bool writtenBefore (const NoteEvent* a, const NoteEvent* b)
{
    auto order = std::strong_order (a->startTime, b->startTime);

    if (std::is_eq (order))
        order = a->pitch <=> b->pitch;

    if (std::is_eq (order))
        order = std::strong_order (b->endTime, a->endTime);

    if (std::is_eq (order))
        order = std::strong_order (a->loadVelocity(), b->loadVelocity());

    if (std::is_eq (order))
        order = std::strong_order (a->strength, b->strength);

    return std::is_lt (order);
}

bool writeNote (juce::OutputStream& out, const NoteEvent& note)
{
    return out.writeFloat (note.startTime)
        && out.writeFloat (note.endTime)
        && out.writeByte (static_cast<char> (note.pitch))
        && out.writeFloat (note.loadVelocity())
        && out.writeFloat (note.strength);
}

/** Writes the count and the notes. Held-back notes lie in the order the filters moved
    them, and notes equal in start, pitch and end in the order of their addresses: sorted
    by value, the same notes always make the same bytes. */
bool writeNotes (juce::OutputStream& out, std::vector<const NoteEvent*> notes)
{
    if (! out.writeInt64 (static_cast<juce::int64> (notes.size())))
        return false;

    std::sort (notes.begin(), notes.end(), writtenBefore);

    for (const auto* note : notes)
        if (! writeNote (out, *note))
            return false;

    return true;
}

/** Reads one matrix's values, row by row; false when the stream ends inside it. */
bool readMatrixValues (CheckedStreamReader& in, Block2d<float>& matrix, int containerVersion)
{
    // Without rows the column count is bounded by nothing: never size a row buffer by it.
    if (matrix.rows == 0)
        return true;

    const auto cols = static_cast<std::size_t> (matrix.cols);

    if (containerVersion >= pitchDataByteMatrixVersion)
    {
        std::vector<std::uint8_t> row (cols);

        for (std::int32_t r = 0; r < matrix.rows; ++r)
        {
            if (cols > 0 && ! in.readBytes (row.data(), matrix.cols))
            {
                logLine (savedPitchDataError);
                return false;
            }

            auto* values = matrix.getRow (r);

            for (std::size_t c = 0; c < cols; ++c)
                values[c] = static_cast<float> (row[c]) * byteToValue;
        }

        return true;
    }

    std::vector<std::uint32_t> row (cols);

    for (std::int32_t r = 0; r < matrix.rows; ++r)
    {
        if (cols > 0 && ! in.readBytes (row.data(), matrix.cols * 4))
        {
            logLine (savedDataError);
            return false;
        }

        auto* values = matrix.getRow (r);

        for (std::size_t c = 0; c < cols; ++c)
        {
            const auto bits = juce::ByteOrder::swapIfBigEndian (row[c]);
            std::memcpy (values + c, &bits, sizeof (float));
        }
    }

    return true;
}

/** True when rows x cols values of this size can still be in the stream. */
bool matrixFits (const CheckedStreamReader& in, int rows, int cols, int valueSize)
{
    if (rows < 0 || rows > maxMatrixRows || cols < 0)
        return false;

    const auto bytes = static_cast<juce::int64> (rows) * cols * valueSize;
    const auto remaining = in.getNumBytesRemaining();

    return remaining < 0 ? cols <= maxColumnsOfUnboundedStream : bytes <= remaining;
}

std::shared_ptr<Block2d<float>> readMatrix (CheckedStreamReader& in, juce::InputStream& stream,
                                            int containerVersion, std::string& name)
{
    int rows = 0, cols = 0;
    const auto valueSize = containerVersion >= pitchDataByteMatrixVersion ? 1 : 4;

    if (! in.readString (name) || ! in.readInt (rows) || ! in.readInt (cols)
        || ! matrixFits (in, rows, cols, valueSize))
    {
        logLine (savedDataError);
        return {};
    }

    auto matrix = std::make_shared<Block2d<float>> (rows, cols);

    if (! readMatrixValues (in, *matrix, containerVersion))
        return {};

    // The note lists must follow a matrix.
    if (stream.isExhausted())
    {
        logLine (savedDataError);
        return {};
    }

    return matrix;
}

bool readNotes (CheckedStreamReader& in, NoteEventList& notes)
{
    juce::int64 count = 0;

    if (! in.readInt64 (count) || ! in.canHold (count, storedNoteSize))
        return false;

    notes.reserve (static_cast<int> (juce::jlimit<juce::int64> (0, 1 << 16, count)));

    for (juce::int64 i = 0; i < count; ++i)
    {
        auto note = std::make_unique<NoteEvent>();
        std::int8_t pitch = 0;

        if (! in.readFloat (note->startTime) || ! in.readFloat (note->endTime) || ! in.readByte (pitch)
            || ! in.readFloat (note->velocity) || ! in.readFloat (note->strength))
            return false;

        // Sorting and the synth's velocity conversion need finite values.
        if (pitch < 0 || ! std::isfinite (note->startTime) || ! std::isfinite (note->endTime)
            || ! std::isfinite (note->velocity) || ! std::isfinite (note->strength))
            return false;

        note->pitch = pitch;
        notes.byStart.push_back (std::move (note));
    }

    // A damaged record may list its notes out of order; the list's searches need both orders.
    notes.sortLocked();
    return true;
}

bool readTrailingValues (CheckedStreamReader& in, AAudioToPitch::OutputResults& results)
{
    if (! (in.readFloat (results.threshold) && in.readDouble (results.playbackStart) && in.readDouble (results.playbackEnd)
           && in.readDouble (results.sourceStart) && in.readDouble (results.sourceEnd) && in.readFloat (results.referenceHz)
           && in.readInt (results.centsOffset) && in.readInt (results.colour)))
        return false;

    return std::isfinite (results.playbackStart) && std::isfinite (results.playbackEnd)
        && std::isfinite (results.sourceStart) && std::isfinite (results.sourceEnd);
}
} // namespace

bool writeNoteList (juce::OutputStream& out, const NoteEventList* notes)
{
    std::vector<const NoteEvent*> all;

    if (notes != nullptr)
        for (const auto& note : notes->byStart)
            all.push_back (note.get());

    return writeNotes (out, std::move (all));
}

bool readNoteList (juce::InputStream& in, NoteEventList& notes)
{
    CheckedStreamReader reader (in);
    return readNotes (reader, notes);
}

bool holdsNoteMatrix (const AAudioToPitch::OutputResults& results)
{
    const auto found = results.activations.find (noteMatrixName);
    return found != results.activations.end() && found->second != nullptr && ! found->second->data.empty();
}

bool writePitchDataRecord (juce::OutputStream& out, const std::shared_ptr<AAudioToPitch::OutputResults>& results)
{
    if (results == nullptr)
        return false;

    const auto* matrix = holdsNoteMatrix (*results) ? results->activations.at (noteMatrixName).get() : nullptr;

    if (! out.writeInt (matrix != nullptr ? 1 : 0))
        return false;

    if (matrix != nullptr && ! writeMatrix (out, *matrix))
        return false;

    // Each note is written in the list the filters give it from its values, as a restore
    // places it: a list a damaged record left otherwise would change with every restore.
    std::vector<const NoteEvent*> shown, heldBack;

    for (const auto* list : { results->notes.get(), results->parkedNotes.get() })
        if (list != nullptr)
            for (const auto& note : list->byStart)
                (results->showsNote (*note) ? shown : heldBack).push_back (note.get());

    return writeNotes (out, std::move (shown))
        && writeNotes (out, std::move (heldBack))
        && out.writeFloat (results->threshold)
        && out.writeDouble (results->playbackStart)
        && out.writeDouble (results->playbackEnd)
        && out.writeDouble (results->sourceStart)
        && out.writeDouble (results->sourceEnd)
        && out.writeFloat (results->referenceHz)
        && out.writeInt (results->centsOffset)
        && out.writeInt (results->colour);
}

std::shared_ptr<AAudioToPitch::OutputResults> readPitchDataRecord (juce::InputStream& stream, int containerVersion)
{
    CheckedStreamReader in (stream);
    int matrixCount = 0;

    // Every matrix takes at least its name's NUL and its two dimensions.
    if (! in.readInt (matrixCount) || matrixCount < 0 || ! in.canHold (matrixCount, 9))
    {
        logLine (savedDataError);
        return {};
    }

    AAudioToPitch::ActivationMap activations;

    for (int i = 0; i < matrixCount; ++i)
    {
        std::string name;
        auto matrix = readMatrix (in, stream, containerVersion, name);

        if (matrix == nullptr)
            return {};

        activations[name] = std::move (matrix);
    }

    auto results = std::make_shared<AAudioToPitch::OutputResults>();
    results->activations = std::move (activations);
    results->notes = std::make_shared<NoteEventList>();
    results->parkedNotes = std::make_shared<NoteEventList>();

    if (! readNotes (in, *results->notes) || ! readNotes (in, *results->parkedNotes)
        || ! readTrailingValues (in, *results))
    {
        logLine (savedDataError);
        return {};
    }

    return results;
}
