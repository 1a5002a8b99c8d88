#pragma once

#include "UncompressedLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A file's samples behind a header made for them: reads the header, then the file's bytes
    from samplesStart on, sampleBytes of them at most. The framework's readers read such a
    stream as a file that holds those samples and nothing else; the file is not changed. */
class CleanHeaderStream : public juce::InputStream
{
public:
    CleanHeaderStream (const juce::File& file, juce::MemoryBlock header, juce::int64 samplesStart, juce::int64 sampleBytes);

    bool openedOk() const { return in.openedOk(); }

    juce::int64 getTotalLength() override { return (juce::int64) header.getSize() + sampleBytes; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int maxBytes) override;

private:
    juce::FileInputStream in;
    juce::MemoryBlock header;
    juce::int64 samplesStart, sampleBytes;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (CleanHeaderStream)
};

/** The framework's reader of the layout's form, given only what the walk found and
    checked: its sample format and the samples to read, behind a header that says so.
    None when the file cannot be opened, or the framework refuses the header. */
std::unique_ptr<juce::AudioFormatReader> openCleanReader (const juce::File& file, const UncompressedLayout& layout);
