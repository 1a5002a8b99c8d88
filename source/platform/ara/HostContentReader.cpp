/*
 * Builds a host reader for one content type of a musical context, keeps its event count, and hands
 * out raw event records by index. The destructor releases the reader through the controller that
 * created it.
 */
#include "platform/ara/HostContentReader.h"

#include "platform/ara/ARADocument.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/DocumentController.h"

namespace ara
{
HostContentReaderBase::HostContentReaderBase (const ARAMusicalContext* context, ARAContentType type, const ARAContentTimeRange* range)
{
    if (context == nullptr)
        return;

    controller = context->getDocument()->getDocumentController()->getHostInstance().contentAccessController;

    // Checking availability first leaves the reader null and the count 0 when the host has no such
    // content.
    if (controller == nullptr || ! controller->isMusicalContextContentAvailable (context->getHostRef(), type))
        return;

    reader = controller->createMusicalContextContentReader (context->getHostRef(), type, range);

    // A negative count from the host is clamped to 0, so no index passes the range check.
    if (reader != nullptr)
        eventCount = juce::jmax (0, (int) controller->getContentReaderEventCount (reader));
}

HostContentReaderBase::~HostContentReaderBase()
{
    if (reader != nullptr)
        controller->destroyContentReader (reader);
}

const void* HostContentReaderBase::getRawDataForEvent (juce::int32 index) const
{
    if (! juce::isPositiveAndBelow (index, eventCount))
    {
        jassertfalse;
        return nullptr;
    }

    return controller->getContentReaderDataForEvent (reader, index);
}
} // namespace ara
