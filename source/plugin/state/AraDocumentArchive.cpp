#include "plugin/state/AraDocumentArchive.h"

#include "model/CheckedStreamReader.h"
#include "model/Identifiers.h"
#include "plugin/logging/Logging.h"
#include "plugin/state/PitchDataRecord.h"
#include "plugin/state/TreeText.h"

namespace AraDocumentArchive
{
namespace
{
const char* const readError = "ERROR Reading ARA saved data!";

// The fewest bytes a modification entry and a region entry can take: their strings'
// NULs, their counts and, for a region, an empty record.
constexpr juce::int64 minimumModificationSize = 1 + 1 + 4;
constexpr juce::int64 minimumRegionSize = 3 + 4 + 8 + 8 + 4 + 4 * 8 + 4 + 4 + 4;

bool fail (const juce::String& why)
{
    logLine (juce::String (readError) + " (" + why + ")");
    return false;
}

bool readInt64 (CheckedStreamReader& reader, juce::int64& value)
{
    int low = 0, high = 0;

    if (! reader.readInt (low) || ! reader.readInt (high))
        return false;

    value = (juce::int64) (((juce::uint64) (juce::uint32) high << 32) | (juce::uint32) low);
    return true;
}

/** Whether an int32 1 and the start of XML text follow; the stream is left where it was. */
bool documentBlockFollows (juce::InputStream& input)
{
    const auto start = input.getPosition();
    char bytes[9] = {};
    const auto got = input.read (bytes, sizeof (bytes));
    input.setPosition (start);
    return got == (int) sizeof (bytes) && juce::ByteOrder::littleEndianInt (bytes) == 1
        && std::memcmp (bytes + 4, "<?xml", 5) == 0;
}

bool readGroupTree (CheckedStreamReader& reader, bool apply, const ReadCallbacks& callbacks)
{
    std::string text;

    if (! reader.readString (text))
        return fail ("group tree cut short");

    if (! apply)
        return true;

    const auto tree = TreeText::parse (text);

    // A tree that is not the pitch model's would wipe the tracks: keep them instead.
    if (tree.isValid() && tree.hasType (IDs::PitchViewer))
    {
        if (callbacks.groupTree != nullptr)
            callbacks.groupTree (tree);
    }
    else
    {
        logLine (juce::String (readError) + " (the track settings do not parse; the current ones stay)");
    }

    return true;
}

} // namespace

bool read (juce::InputStream& input, bool readDocumentData, const ReadCallbacks& callbacks)
{
    CheckedStreamReader reader (input);
    int version = 0;

    if (! reader.readInt (version))
        return fail ("no version");

    if (version < 1 || version > currentVersion)
        return fail ("unknown version " + juce::String (version));

    if (version == 3 || version == 4)
    {
        if (! readGroupTree (reader, true, callbacks))
            return false;
    }
    else if (version >= 5 && documentBlockFollows (input))
    {
        // Found by its content: a restore that does not ask for document data still
        // steps over a block that a store wrote.
        int marker = 0;
        reader.readInt (marker);

        if (! readGroupTree (reader, readDocumentData, callbacks))
            return false;
    }

    juce::int64 modificationCount = 0;

    if (! readInt64 (reader, modificationCount))
        return fail ("no modification count");

    if (! reader.canHold (modificationCount, minimumModificationSize))
        return fail ("modification count " + juce::String (modificationCount) + " beyond the archive's end");

    for (juce::int64 m = 0; m < modificationCount; ++m)
    {
        juce::String ignored;
        int regionCount = 0;

        if (! TreeText::readUtf8 (reader, ignored) || (version >= 4 && ! TreeText::readUtf8 (reader, ignored)) || ! reader.readInt (regionCount))
            return fail ("audio modification cut short");

        if (! reader.canHold (regionCount, minimumRegionSize))
            return fail ("region count " + juce::String (regionCount) + " beyond the archive's end");

        for (int r = 0; r < regionCount; ++r)
        {
            RegionRecord region;

            if (! TreeText::readUtf8 (reader, ignored) || ! TreeText::readUtf8 (reader, region.regionKey) || ! TreeText::readUtf8 (reader, region.sequenceName))
                return fail ("region cut short");

            region.record = readPitchDataRecord (input, version);

            if (region.record == nullptr)
                return false; // the record reader said why

            if (callbacks.region != nullptr)
                callbacks.region (std::move (region));
        }

        if (callbacks.progress != nullptr)
            callbacks.progress ((float) m / (float) modificationCount);
    }

    return true;
}

juce::String groupTreeText (const juce::ValueTree& groupTree)
{
    return groupTree.toXmlString();
}
} // namespace AraDocumentArchive
