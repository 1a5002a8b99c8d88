#pragma once

#include "analysis/notes/AAudioToPitch.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** The document archive an ARA host keeps in its project: the pitch model's group tree
    and, per audio modification, the analysis record of each playback region with results.

        int32 version (5)
        [int32 1, string group tree XML]      document data, when the host asks for it
        int64 modification count
        per modification: string ID, string audio source ID (version 4 on),
                          int32 region count,
                          per region: string name, string RegionKey, string sequence
                                      name, analysis record

    Versions 1 to 5 are read (1 and 2 without a group tree, 3 and 4 with one and no
    marker, 1 to 3 without audio source IDs). Any thread that owns the streams.
*/
namespace AraDocumentArchive
{
constexpr int currentVersion = 5;

/** One region's analysis as the reader finds it. */
struct RegionRecord
{
    juce::String regionKey;
    juce::String sequenceName;
    std::shared_ptr<AAudioToPitch::OutputResults> record;
};

struct ReadCallbacks
{
    /** A valid "PitchViewer" tree, read when the caller asked for document data. */
    std::function<void (const juce::ValueTree&)> groupTree;
    std::function<void (RegionRecord)> region;
    /** After each audio modification: its index / the modification count. */
    std::function<void (float)> progress;
};

/** Reads an archive, handing over each piece as soon as it is complete. Returns false
    (after one "ERROR" log line) when the version is unknown, the archive is damaged or
    cut short, or a count claims more than the archive holds; what was handed over
    before stays handed over. Reads never go further than the stream's length.
*/
bool read (juce::InputStream& input, bool readDocumentData, const ReadCallbacks& callbacks);

/** The group tree as archive text: XML with the standard header, 60-character lines and
    CR LF line ends. */
juce::String groupTreeText (const juce::ValueTree& groupTree);
} // namespace AraDocumentArchive
