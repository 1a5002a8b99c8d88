#pragma once

#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/piano/NoteRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

namespace testsupport
{
/** A note as the user sees it: pitch and times. */
struct ShownNote
{
    int pitch = 0;
    float start = 0.0f, end = 0.0f;

    auto operator<=> (const ShownNote&) const = default;
};

inline std::ostream& operator<< (std::ostream& out, const ShownNote& n)
{
    return out << n.pitch << " [" << n.start << ", " << n.end << "]";
}

/** The layer's notes in start order. */
inline std::vector<ShownNote> shownNotes (const NoteLayer& layer)
{
    std::vector<ShownNote> notes;

    if (const auto& list = layer.getNoteList())
        for (const auto& n : list->byStart)
            notes.push_back ({ n->pitch, n->startTime, n->endTime });

    return notes;
}

/** What an edit changed: the notes that went and the notes that came, in order. */
struct NoteChanges
{
    std::vector<ShownNote> removed, added;
};

inline NoteChanges compareNotes (std::vector<ShownNote> before, std::vector<ShownNote> after)
{
    std::sort (before.begin(), before.end());
    std::sort (after.begin(), after.end());
    NoteChanges changes;
    std::set_difference (before.begin(), before.end(), after.begin(), after.end(), std::back_inserter (changes.removed));
    std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (changes.added));
    return changes;
}

/** Whether the one change is that note moved by the semitones, its length kept and its
    start at most maxShift seconds away (a move snaps the start to the song's grid). */
inline ::testing::AssertionResult movedBy (const std::vector<ShownNote>& before, const std::vector<ShownNote>& after,
                                           const ShownNote& note, int semitones, float maxShift)
{
    const auto changes = compareNotes (before, after);

    if (changes.removed != std::vector<ShownNote> { note } || changes.added.size() != 1)
        return ::testing::AssertionFailure() << changes.removed.size() << " notes went, " << changes.added.size() << " came";

    const auto& added = changes.added.front();

    if (added.pitch != note.pitch + semitones || std::abs (added.start - note.start) > maxShift
        || std::abs ((added.end - added.start) - (note.end - note.start)) > 1.0e-4f)
        return ::testing::AssertionFailure() << note << " became " << added;

    return ::testing::AssertionSuccess();
}

/** Where the note editor draws a note of the layer, in the editor's pixels. */
inline juce::Rectangle<int> noteArea (const NoteEditor& editor, const NoteLayer& layer, const ShownNote& note)
{
    const auto firstRow = NoteRows::firstRowOf (note.pitch);
    const auto left = juce::roundToInt (editor.timeToX (layer.getTimeOffset() + note.start));
    const auto right = juce::roundToInt (editor.timeToX (layer.getTimeOffset() + note.end));
    const auto top = juce::roundToInt (editor.rowToY (firstRow));
    const auto bottom = juce::roundToInt (editor.rowToY (firstRow + NoteRows::rowsPerSemitone));
    return { left, top, juce::jmax (1, right - left), juce::jmax (0, bottom - top) };
}

/** A note of the layer drawn at least minWidth pixels wide, wholly inside the editor,
    whose pitch that many semitones up is free while it sounds, so that moving it there
    changes nothing else. */
inline std::optional<ShownNote> findMovableNote (const NoteEditor& editor, const NoteLayer& layer, int minWidth, int semitones)
{
    const auto notes = shownNotes (layer);

    for (const auto& n : notes)
    {
        const auto area = noteArea (editor, layer, n);
        const auto free = std::none_of (notes.begin(), notes.end(), [&] (const ShownNote& other)
        {
            return other.pitch == n.pitch + semitones && other.start < n.end + 0.5f && n.start - 0.5f < other.end;
        });

        if (free && area.getWidth() >= minWidth && editor.getLocalBounds().contains (area))
            return n;
    }

    return std::nullopt;
}

/** The points of the picture that have exactly that colour. */
inline std::vector<juce::Point<int>> pixelsOf (const juce::Image& image, juce::Colour colour)
{
    std::vector<juce::Point<int>> points;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getARGB() == colour.getARGB())
                points.push_back ({ x, y });

    return points;
}

/** Of the layer's notes that lie wholly inside the editor, how many its picture shows:
    some pixel of the note's area has the colour. */
struct DrawnCount
{
    int drawn = 0, inside = 0;
};

inline DrawnCount countDrawnNotes (NoteEditor& editor, const NoteLayer& layer, juce::Colour colour)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    DrawnCount count;

    for (const auto& note : shownNotes (layer))
    {
        const auto area = noteArea (editor, layer, note).reduced (1);

        if (area.isEmpty() || ! image.getBounds().contains (area))
            continue;

        ++count.inside;
        bool drawn = false;

        for (int y = area.getY(); y < area.getBottom() && ! drawn; ++y)
            for (int x = area.getX(); x < area.getRight() && ! drawn; ++x)
                drawn = pixels.getPixelColour (x, y).getARGB() == colour.getARGB();

        count.drawn += drawn ? 1 : 0;
    }

    return count;
}
} // namespace testsupport
