#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An editor window open on a document, as the plug-in core sees it. The core keeps
    the open editors (the global state's list, the processor's open editor) through
    this and never through the editor shell's classes, which are built on the core.
    Message thread only.
*/
class DocumentEditor
{
public:
    virtual ~DocumentEditor() = default;

    /** The window itself, which the registry of the active editor follows. */
    virtual juce::AudioProcessorEditor& getEditorWindow() noexcept = 0;

    /** Writes the window's size and its view's UI state into the processor's "ui" tree. */
    virtual void storeUiState() = 0;

    /** The name of the track the editor's view edits; empty when it edits none. */
    virtual juce::String getEditingTrack() const = 0;

    /** When the view edits the old track, it edits it under the new name from now on;
        otherwise nothing changes. */
    virtual void renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName) = 0;
};
