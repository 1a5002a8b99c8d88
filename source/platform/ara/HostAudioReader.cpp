/*
 * Wraps one host-side audio reader for an audio source. The constructor asks the host's audio
 * access controller for a reader only when the source exists and has sample access enabled, and
 * logs any failure. The destructor hands the reader back, and readAudioSamples checks its
 * arguments before passing the call through.
 */
#include "platform/ara/HostAudioReader.h"

#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/DocumentController.h"
#include "plugin/logging/Logging.h"

namespace ara
{
HostAudioReader::HostAudioReader (const ARAAudioSource* source, bool use64BitSamples)
    : audioSource (source)
{
    if (audioSource == nullptr)
        return;

    if (! audioSource->isSampleAccessEnabled())
    {
        logLine ("ERROR ARA audio reader asked for while sample access is off");
        return;
    }

    controller = audioSource->getDocument()->getDocumentController()->getHostInstance().audioAccessController;

    if (controller != nullptr)
        reader = controller->createAudioReaderForSource (audioSource->getHostRef(), use64BitSamples);

    if (reader == nullptr)
        logLine ("ERROR ARA host could not create an audio reader");
}

HostAudioReader::~HostAudioReader()
{
    // A reader exists only if it came from controller, so controller is non-null here.
    if (reader != nullptr)
        controller->destroyAudioReader (reader);
}

bool HostAudioReader::readAudioSamples (juce::int64 samplePosition, juce::int64 samplesPerChannel, void* const* buffers) const noexcept
{
    if (reader == nullptr || buffers == nullptr || samplePosition < 0 || samplesPerChannel < 0)
        return false;

    // An empty request succeeds without calling the host.
    if (samplesPerChannel == 0)
        return true;

    // The method is noexcept, so anything the host throws becomes a false result.
    try
    {
        return controller->readAudioSamples (reader, samplePosition, samplesPerChannel, buffers);
    }
    catch (...)
    {
        return false;
    }
}
} // namespace ara
