#pragma once

#include "platform/ara/ARAHostInterfaces.h"

namespace ara
{
class ARAMusicalContext;

/** The record type the host gives for each content type. */
template <ARAContentType type> struct ContentTypeRecord;
template <> struct ContentTypeRecord<ARAContentType::notes>         { using Type = ARAContentNote; };
template <> struct ContentTypeRecord<ARAContentType::tempoEntries>  { using Type = ARAContentTempoEntry; };
template <> struct ContentTypeRecord<ARAContentType::barSignatures> { using Type = ARAContentBarSignature; };
template <> struct ContentTypeRecord<ARAContentType::keySignatures> { using Type = ARAContentKeySignature; };

/** The untyped part of HostContentReader. */
class HostContentReaderBase
{
public:
    HostContentReaderBase (const ARAMusicalContext* context, ARAContentType type, const ARAContentTimeRange* range);
    ~HostContentReaderBase();

    /** True when the host has this content for the context. */
    bool isValid() const noexcept { return reader != nullptr; }

    /** 0 for an invalid reader. */
    juce::int32 getEventCount() const noexcept { return eventCount; }

protected:
    /** Null when the index is out of range or the host gave nothing. */
    const void* getRawDataForEvent (juce::int32 index) const;

private:
    ARAContentAccessController* controller = nullptr;
    ARAHostRef reader = nullptr;
    juce::int32 eventCount = 0;

    JUCE_DECLARE_NON_COPYABLE (HostContentReaderBase)
};

/** Reads one kind of a musical context's content from the host. Message thread; make one
    for the call that needs it and let it go before returning, as the host may change the
    content between calls.
*/
template <ARAContentType contentType>
class HostContentReader : public HostContentReaderBase
{
public:
    using DataType = typename ContentTypeRecord<contentType>::Type;

    explicit HostContentReader (const ARAMusicalContext* context, const ARAContentTimeRange* range = nullptr)
        : HostContentReaderBase (context, contentType, range) {}

    /** The record of event index (0 <= index < getEventCount()); a default record when the
        host gives none. */
    const DataType& getDataForEvent (juce::int32 index) const
    {
        static const DataType missing {};
        const auto* data = static_cast<const DataType*> (getRawDataForEvent (index));
        return data != nullptr ? *data : missing;
    }
};

using HostTempoEntryReader = HostContentReader<ARAContentType::tempoEntries>;
using HostBarSignatureReader = HostContentReader<ARAContentType::barSignatures>;
using HostKeySignatureReader = HostContentReader<ARAContentType::keySignatures>;
} // namespace ara
