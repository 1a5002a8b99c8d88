/*
 * Binds a plug-in instance to an ARA document controller and drives the role objects it gets from
 * it. bindToARA asks the controller's specialisation for one object per assigned role.
 * prepareToPlayForARA and releaseResourcesForARA then walk the two renderers and keep each
 * renderer's prepared flag in step with those calls. processBlockForARA runs both renderers into
 * the same buffer and reports failure if either fails.
 */
#include "platform/ara/AudioProcessorARAExtension.h"

#include "platform/ara/ARADocumentControllerSpecialisation.h"
#include "plugin/logging/Logging.h"

namespace ara
{
AudioProcessorARAExtension::~AudioProcessorARAExtension() = default;

bool AudioProcessorARAExtension::bindToARA (DocumentController* controller, ARAPlugInInstanceRoleFlags assignedRoles)
{
    // A null controller and a second bind are both refused before any state changes, so an
    // instance that is already bound keeps its controller and role objects.
    if (controller == nullptr || isBoundToARA())
    {
        logLine ("ERROR ARA host bound an instance twice or to no document controller");
        return false;
    }

    auto& specialisation = *controller->getSpecialisation();
    documentController = controller;

    // Each role flag is tested separately, so any combination from none to all three creates
    // matching objects; a role that is not assigned leaves its pointer null.
    if ((assignedRoles & PlugInInstanceRole::playbackRenderer) != 0)
        playbackRenderer = specialisation.doCreatePlaybackRenderer();

    if ((assignedRoles & PlugInInstanceRole::editorRenderer) != 0)
        editorRenderer = specialisation.doCreateEditorRenderer();

    if ((assignedRoles & PlugInInstanceRole::editorView) != 0)
        editorView = specialisation.doCreateEditorView();

    didBindToARA();
    return true;
}

void AudioProcessorARAExtension::prepareToPlayForARA (double sampleRate, int samplesPerBlock, int numChannels,
                                                      juce::AudioProcessor::ProcessingPrecision precision,
                                                      ARARenderer::AlwaysNonRealtime alwaysNonRealtime)
{
    // Both renderers are viewed through their shared ARARenderer base; a null entry marks a role
    // the host did not assign and is skipped.
    for (ARARenderer* renderer : { static_cast<ARARenderer*> (playbackRenderer.get()), static_cast<ARARenderer*> (editorRenderer.get()) })
    {
        if (renderer != nullptr)
        {
            renderer->prepareToPlay (sampleRate, samplesPerBlock, numChannels, precision, alwaysNonRealtime);
            renderer->prepared = true;
        }
    }
}

void AudioProcessorARAExtension::releaseResourcesForARA()
{
    for (ARARenderer* renderer : { static_cast<ARARenderer*> (playbackRenderer.get()), static_cast<ARARenderer*> (editorRenderer.get()) })
    {
        if (renderer != nullptr)
        {
            renderer->releaseResources();
            renderer->prepared = false;
        }
    }
}

bool AudioProcessorARAExtension::processBlockForARA (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                                                     const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
{
    auto success = true;

    // The renderer call comes before the &&, so a failing playback renderer does not stop the
    // editor renderer from running; success only remembers the failure.
    if (playbackRenderer != nullptr)
        success = playbackRenderer->processBlock (buffer, realtime, positionInfo) && success;

    if (editorRenderer != nullptr)
        success = editorRenderer->processBlock (buffer, realtime, positionInfo) && success;

    return success;
}
} // namespace ara
