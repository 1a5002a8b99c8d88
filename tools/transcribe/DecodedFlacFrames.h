#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How many frames libFLAC decodes from a FLAC file, from its start to where its stream
    ends: the frames the framework's FLAC reader delivers, which reads zeros after them
    whatever STREAMINFO claims (a frame whose checksum fails counts: it reads as silence).
    Nothing when the file cannot be decoded at all. Decodes the whole file.
*/
std::optional<juce::int64> countDecodedFlacFrames (const juce::File& file);
