#pragma once

#include "DecodedFlacFrames.h"
#include "DecodingReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

/** A FLAC file read through libFLAC with every decoded frame at the sample number its
    header states, as `flac -d -F` writes it: frames lost to damage, and frames whose
    checksum fails, are silence, and what follows them keeps its time. (The framework's
    FLAC reader puts each frame right after the one before, so everything after a lost
    frame would come early.)

    The file is decoded once when it is opened, to find where its frames end and what
    is damaged.
*/
class PlacedFlacReader final : public DecodingReader
{
public:
    /** Nothing when the file is no FLAC stream. */
    static std::unique_ptr<PlacedFlacReader> open (const juce::File& file);

    /** The frames STREAMINFO claims, or 0 when it does not say. */
    juce::int64 getClaimedFrames() const noexcept { return claimedFrames; }

    /** From the first frame lost or damaged to the end of the last one, or nothing. */
    const std::optional<juce::Range<juce::int64>>& getDamagedFrames() const noexcept { return damagedFrames; }

private:
    explicit PlacedFlacReader (const juce::File& file);

    void measureFrames();
    bool restart() override;
    void decodeMore() override;

    DecodedFlacFrames frames;
    juce::int64 claimedFrames = 0;
    std::optional<juce::Range<juce::int64>> damagedFrames;

    JUCE_DECLARE_NON_COPYABLE (PlacedFlacReader)
};
