#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The bytes of an input, read at any position as often as needed: a file's (a pipe's
    spooled copy is one) or a block of memory's. One thread at a time. */
class InputBytes
{
public:
    virtual ~InputBytes() = default;

    /** Copies up to count bytes from position on; fewer at the end, 0 past it, -1 when
        the system could not read. */
    virtual int readAt (std::int64_t position, std::uint8_t* destination, int count) = 0;

    virtual std::int64_t getSize() const = 0;
};

/** A regular file's bytes; the file is opened here and closed with this object. */
class FileBytes final : public InputBytes
{
public:
    explicit FileBytes (const juce::File& file);
    ~FileBytes() override;

    /** The system's reason when the file could not be opened, or empty. */
    const juce::String& getError() const noexcept { return error; }

    int readAt (std::int64_t position, std::uint8_t* destination, int count) override;
    std::int64_t getSize() const override { return size; }

private:
    int descriptor = -1;
    std::int64_t size = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (FileBytes)
};

/** Bytes in memory that outlive this object. */
class MemoryBytes final : public InputBytes
{
public:
    MemoryBytes (const void* data, std::size_t size);

    int readAt (std::int64_t position, std::uint8_t* destination, int count) override;
    std::int64_t getSize() const override { return (std::int64_t) size; }

private:
    const std::uint8_t* data;
    std::size_t size;
};
