/*
 * Checks midiNoteName on fixed cases. Middle C (60) is C4, so 0 is C-1 and 127 is G9. Black keys
 * use sharps or flats as asked, and numbers outside 0 to 127 give an empty string.
 */
#include "noteeditor/piano/MidiNoteName.h"

#include <gtest/gtest.h>

TEST (MidiNoteName, NamesTheNoteWithItsOctave)
{
    struct Case
    {
        int note;
        bool flats;
        const char* expected;
    };

    for (const auto& c : { Case { 60, false, "C4" }, Case { 61, false, "C#4" }, Case { 61, true, "Db4" }, Case { 21, false, "A0" },
                           Case { 0, false, "C-1" }, Case { 127, false, "G9" }, Case { 107, false, "B7" }, Case { 106, true, "Bb7" },
                           Case { 70, false, "A#4" }, Case { -1, false, "" }, Case { 128, true, "" }, Case { -99, false, "" } })
        EXPECT_EQ (midiNoteName (c.note, c.flats), c.expected) << c.note;
}
