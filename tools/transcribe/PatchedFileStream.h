#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A file read with some 4-byte little-endian fields replaced, so that the framework's
    WAV reader sees the lengths the file really holds. The file itself is not changed. */
class PatchedFileStream : public juce::InputStream
{
public:
    struct Patch
    {
        juce::int64 offset;
        juce::uint32 value;
    };

    PatchedFileStream (const juce::File& file, std::vector<Patch> patchesToApply)
        : in (file), patches (std::move (patchesToApply))
    {
    }

    bool openedOk() const { return in.openedOk(); }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

    int read (void* destination, int maxBytes) override;

private:
    juce::FileInputStream in;
    std::vector<Patch> patches;
};
