#pragma once

#include "platform/ara/AudioProcessorARAExtension.h"

namespace ara
{
/** The ARA side of a plug-in editor: reaches the editor view of the instance it edits.
    Message thread. */
class AudioProcessorEditorARAExtension
{
public:
    explicit AudioProcessorEditorARAExtension (juce::AudioProcessor* processor)
        : extension (dynamic_cast<AudioProcessorARAExtension*> (processor)) {}

    virtual ~AudioProcessorEditorARAExtension() = default;

    template <typename T = ARAEditorView>
    T* getARAEditorView() const noexcept { return extension != nullptr ? extension->getEditorView<T>() : nullptr; }

    bool isARAEditorView() const noexcept { return getARAEditorView() != nullptr; }

private:
    AudioProcessorARAExtension* extension;
};
} // namespace ara
