/*
 * Holds the sample tables of three instruments and picks one by name. Each entry gives a sample's
 * root note, the inclusive range of notes it plays and an envelope with no attack and a 0.08 s
 * release. Piano entries point at embedded WAV bytes with their sizes. Bass and guitar entries
 * carry a file path as text with size 0, and that size is what marks them as file entries.
 */
#include "playback/synth/InstrumentTable.h"

#include "BinaryData.h"

juce::String InstrumentSample::getFilePath() const
{
    // For a file entry sampleData holds the path text, so it is read as a C string. Embedded bytes
    // are not text, so an embedded entry gives an empty string.
    return isFileEntry() ? juce::String (static_cast<const char*> (sampleData)) : juce::String();
}

namespace
{
constexpr float sampleAttackSeconds = 0.0f;
constexpr float sampleReleaseSeconds = 0.08f;

InstrumentSample embedded (const char* name, const char* data, int size, int root, int low, int high)
{
    return { name, data, size, root, low, high, sampleAttackSeconds, sampleReleaseSeconds };
}

InstrumentSample file (const char* name, const char* path, int root, int low, int high)
{
    // Size 0 is what isFileEntry tests, so the path string itself goes in sampleData.
    return { name, path, 0, root, low, high, sampleAttackSeconds, sampleReleaseSeconds };
}

// The bass and guitar recordings are not shipped: their paths name files that an
// ordinary machine does not have, so these instruments load nothing there.
#define ZERNO_OPTIONAL_SAMPLES "/opt/CorvaneRerer/Zerno/Samples/"

// The ranges join up to cover 21..121. For example, note 60 falls in 55..66 and plays F#4, six
// semitones below its root 66.
const InstrumentTable pianoTable {
    embedded ("F#5", BinaryData::piano_Fs5_wav, BinaryData::piano_Fs5_wavSize, 78, 67, 121),
    embedded ("F#4", BinaryData::piano_Fs4_wav, BinaryData::piano_Fs4_wavSize, 66, 55, 66),
    embedded ("F#3", BinaryData::piano_Fs3_wav, BinaryData::piano_Fs3_wavSize, 54, 43, 54),
    embedded ("F#2", BinaryData::piano_Fs2_wav, BinaryData::piano_Fs2_wavSize, 42, 21, 42),
};

// The ranges join up to cover 24..127, and each root lies inside its range, so notes below 24 find
// no sample.
const InstrumentTable bassTable {
    file ("E1", ZERNO_OPTIONAL_SAMPLES "Bass/E1.wav", 28, 24, 32),
    file ("E2", ZERNO_OPTIONAL_SAMPLES "Bass/E2.wav", 38, 33, 43),
    file ("E3", ZERNO_OPTIONAL_SAMPLES "Bass/E3.wav", 49, 44, 54),
    file ("E4", ZERNO_OPTIONAL_SAMPLES "Bass/E4.wav", 61, 55, 127),
};

// Each sample covers the notes up to its root, from 36 upward, and the top one stretches over
// 76..127. Notes below 36 find no sample.
const InstrumentTable guitarTable {
    file ("E2", ZERNO_OPTIONAL_SAMPLES "Guitar/E2.wav", 40, 36, 40),
    file ("G#2", ZERNO_OPTIONAL_SAMPLES "Guitar/Gs2.wav", 44, 41, 44),
    file ("C3", ZERNO_OPTIONAL_SAMPLES "Guitar/C3.wav", 48, 45, 48),
    file ("E3", ZERNO_OPTIONAL_SAMPLES "Guitar/E3.wav", 52, 49, 52),
    file ("G#3", ZERNO_OPTIONAL_SAMPLES "Guitar/Gs3.wav", 56, 53, 56),
    file ("C4", ZERNO_OPTIONAL_SAMPLES "Guitar/C4.wav", 60, 57, 60),
    file ("E4", ZERNO_OPTIONAL_SAMPLES "Guitar/E4.wav", 64, 61, 64),
    file ("G#4", ZERNO_OPTIONAL_SAMPLES "Guitar/Gs4.wav", 68, 65, 68),
    file ("C5", ZERNO_OPTIONAL_SAMPLES "Guitar/C5.wav", 72, 69, 72),
    file ("D#5", ZERNO_OPTIONAL_SAMPLES "Guitar/Ds5.wav", 75, 73, 75),
    file ("G5", ZERNO_OPTIONAL_SAMPLES "Guitar/G5.wav", 79, 76, 127),
};

#undef ZERNO_OPTIONAL_SAMPLES
} // namespace

const InstrumentTable& getInstrumentTable (const juce::String& name)
{
    // The comparisons are exact, so "Bass" falls through to the piano table.
    if (name == "bass")
        return bassTable;

    if (name == "guitar" || name == "acguitar")
        return guitarTable;

    // Any other name falls back here, the empty name included.
    return pianoTable;
}
