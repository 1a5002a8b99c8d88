#pragma once

#include "model/CheckedStreamReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

/** Text read back from a saved project (state trees, track names, clip keys), checked
    before it reaches the framework: its text classes and XML parser read past the end of
    malformed UTF-8. Any thread that owns the data.
*/
namespace TreeText
{
/** Whether the framework's XML parser may be given the text: valid UTF-8 without a
    processing instruction after the header (the parser loops for ever on one inside an
    element's text), nor comments or CDATA, which no writer of ours produces; and every
    '&' begins one of the five predefined entities or a character reference closed by
    ';', all the framework's writer makes (the parser reads past the text's end after an
    open reference, and parses an unknown entity's name as XML); and no element nested
    deeper than 256 levels (the parser recurses once per level). */
bool isParsable (const std::string& text);

/** The tree the text holds, or an invalid tree when the text is not parsable or not XML. */
juce::ValueTree parse (const std::string& text);

/** Reads a NUL-terminated string; false when it is cut short or not UTF-8. */
bool readUtf8 (CheckedStreamReader& reader, juce::String& value);
} // namespace TreeText
