#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "model/Identifiers.h"
#include "model/SongDataModel.h"
#include "platform/ScopedMessageBox.h"
#include "playback/synth/SynthFactory.h"
#include "plugin/globalstate/ActiveEditorRegistry.h"
#include "plugin/globalstate/DocumentEditor.h"
#include "plugin/logging/DocumentLog.h"
#include "plugin/settings/AppSettings.h"
#include "plugin/thumbnails/ClipThumbnailCache.h"
#include "plugin/thumbnails/WaveformCache.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

class ZernoLookAndFeel;

/** Everything one document of the plug-in shares: the user settings, the pitch model,
    the song model, the audio-format manager with the synth factory, the waveform
    thumbnail caches, the on-screen keyboard's state, the shared look-and-feel, the
    open editors with the registry of the active one, and the document's log.

    The base of both document controllers: one per ARA document, or one per plug-in
    instance in other hosts. Constructing the first one in a process binds the ONNX
    Runtime library; each is a user of its environment, which ends with the last one.

    Construction, destruction and every call here run on the message thread.
*/
class GlobalState : public ActiveEditorRegistry::Listener
{
public:
    /** Opens the settings and a new log of this document, logs the host, binds the
        runtime library once per process and sets the pitch model's default algorithm
        from the settings. */
    GlobalState();

    /** Dismisses the message boxes this document opened and closes its log; the
        settings save pending changes. */
    ~GlobalState() override;

    AppSettings& getSettings() noexcept                     { return settings; }
    PitchModel& getPitchModel() noexcept                    { return pitchModel; }

    /** The song model, null until the deriving controller installs one. */
    SongDataModel* getSongModel() const noexcept            { return songModel.get(); }
    void setSongModel (std::unique_ptr<SongDataModel> newModel);

    juce::AudioFormatManager& getFormatManager() noexcept   { return formatManager; }
    WaveformCache& getWaveformCache() noexcept              { return waveformCache; }
    ClipThumbnailCache& getClipThumbnailCache() noexcept    { return clipThumbnailCache; }
    SynthFactory& getSynthFactory() noexcept                { return synthFactory; }

    /** Whether note analyses estimate and correct the audio's tuning first: always on. */
    bool shouldTuneBeforeAnalysis() const noexcept          { return tuneBeforeAnalysis; }

    ZernoLookAndFeel& getLookAndFeel() const noexcept       { return *lookAndFeel; }

    /** The on-screen keyboard: written on the message thread, read by the keyboard
        synths on the audio thread under its own lock. */
    juce::MidiKeyboardState& getKeyboardState() noexcept    { return keyboardState; }

    ActiveEditorRegistry& getEditorRegistry() noexcept      { return editorRegistry; }

    /** The file this document logs into. */
    juce::File getLogFile() const                           { return log->getLogFile(); }

    //==============================================================================
    /** Adds a newly opened editor of this document; it becomes the active editor.
        Called by the editor's constructor. */
    void addEditor (DocumentEditor* editor);

    /** Removes a closing editor; when it was the active one, the first remaining
        editor becomes active. Called by the editor's destructor. */
    void removeEditor (DocumentEditor* editor);

    /** The open editors of this document, in opening order. */
    const std::vector<DocumentEditor*>& getOpenEditors() const noexcept { return openEditors; }

    /** The active editor, or null. */
    juce::AudioProcessorEditor* getActiveEditor() const;

    /** The first open editor whose view edits this track, or null. */
    DocumentEditor* findEditorOfTrack (const juce::String& trackName) const;

    //==============================================================================
    /** Shows an asynchronous alert that belongs to this document: when the document
        closes while it is shown, it is dismissed unanswered (its callback not called).
        Alerts of other documents are left alone. */
    void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int result)> callback = {});

    /** The number of this document's alerts still shown. */
    int getNumMessageBoxesShown() const;

    /** The ActiveEditorRegistry's news; nothing to do here. */
    void activeEditorChanged (juce::AudioProcessorEditor*) override {}

private:
    // Made after the host line is logged; ends after everything else of the document.
    std::optional<OnnxRuntimeBinding::Use> runtimeUse;
    std::unique_ptr<DocumentLog> log;
    AppSettings settings;
    PitchModel pitchModel { juce::ValueTree (IDs::PitchViewer) };
    std::unique_ptr<SongDataModel> songModel;
    juce::AudioFormatManager formatManager;
    WaveformCache waveformCache { formatManager };
    ClipThumbnailCache clipThumbnailCache { formatManager };
    SynthFactory synthFactory;
    const bool tuneBeforeAnalysis = true;
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel;
    juce::MidiKeyboardState keyboardState;
    ActiveEditorRegistry editorRegistry;
    std::vector<DocumentEditor*> openEditors;
    std::vector<ScopedMessageBox> messageBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalState)
};
