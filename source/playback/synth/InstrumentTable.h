#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One sample of an instrument: the notes it plays around its root and its envelope.
    An entry either points at embedded WAV bytes (dataSize > 0) or, with dataSize 0,
    holds the absolute path of a WAV file as text in sampleData.
*/
struct InstrumentSample
{
    const char* noteName;
    const void* sampleData;
    int dataSize;
    int rootNote;
    int lowNote;
    int highNote;
    float attack;
    float release;

    bool isFileEntry() const noexcept { return dataSize == 0; }

    /** The file's path for a file entry; empty for an embedded one. */
    juce::String getFilePath() const;
};

using InstrumentTable = std::vector<InstrumentSample>;

/** The table of an instrument by name: "bass" gives the bass table, "guitar" and
    "acguitar" the guitar table, every other name the piano table. Exact, case-sensitive.
    The tables are built once when the module loads; any thread may read them.
*/
const InstrumentTable& getInstrumentTable (const juce::String& name);
