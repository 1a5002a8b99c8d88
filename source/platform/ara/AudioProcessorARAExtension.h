#pragma once

#include "platform/ara/ARAEditorRenderer.h"
#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARAPlaybackRenderer.h"
#include "platform/ara/ARATypes.h"

#include <memory>

namespace ara
{
/** The ARA side of a plug-in instance: once the host binds it to a document controller it
    holds the role objects (playback renderer, editor renderer, editor view) that the
    controller's doCreate... hooks made for the roles the host assigned.

    Binding and the ...ForARA preparation calls run on the message thread;
    processBlockForARA on the audio thread. The host unbinds by destroying the instance,
    before it destroys the document controller.
*/
class AudioProcessorARAExtension
{
public:
    AudioProcessorARAExtension() = default;
    virtual ~AudioProcessorARAExtension();

    bool isBoundToARA() const noexcept { return documentController != nullptr; }
    DocumentController* getDocumentController() const noexcept { return documentController; }

    template <typename T = ARAPlaybackRenderer>
    T* getPlaybackRenderer() const noexcept { return dynamic_cast<T*> (playbackRenderer.get()); }

    template <typename T = ARAEditorRenderer>
    T* getEditorRenderer() const noexcept { return dynamic_cast<T*> (editorRenderer.get()); }

    template <typename T = ARAEditorView>
    T* getEditorView() const noexcept { return dynamic_cast<T*> (editorView.get()); }

    bool isPlaybackRenderer() const noexcept { return playbackRenderer != nullptr; }
    bool isEditorRenderer() const noexcept { return editorRenderer != nullptr; }
    bool isEditorView() const noexcept { return editorView != nullptr; }

    /** Host: binds once to a controller with any subset of the three roles
        (PlugInInstanceRole flags). False when already bound or without a controller. */
    bool bindToARA (DocumentController* controller, ARAPlugInInstanceRoleFlags assignedRoles);

    /** Prepares (or releases) the role renderers; while prepared, the host may not change
        which regions they render. */
    void prepareToPlayForARA (double sampleRate, int samplesPerBlock, int numChannels,
                              juce::AudioProcessor::ProcessingPrecision precision,
                              ARARenderer::AlwaysNonRealtime alwaysNonRealtime = ARARenderer::AlwaysNonRealtime::no);
    void releaseResourcesForARA();

    /** Audio thread: the playback renderer, then the editor renderer. False when either fails. */
    bool processBlockForARA (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                             const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept;

protected:
    /** Called once the role objects exist. */
    virtual void didBindToARA() noexcept {}

private:
    DocumentController* documentController = nullptr;
    std::unique_ptr<ARAPlaybackRenderer> playbackRenderer;
    std::unique_ptr<ARAEditorRenderer> editorRenderer;
    std::unique_ptr<ARAEditorView> editorView;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorARAExtension)
};
} // namespace ara
