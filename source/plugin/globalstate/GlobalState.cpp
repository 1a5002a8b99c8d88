/*
 * Holds one document's shared services and keeps the editor bookkeeping. addEditor and
 * removeEditor keep openEditors in step with the ActiveEditorRegistry. showMessageBox keeps the
 * document's alerts so that the destructor can close them. Construction makes the log before
 * anything is logged, then binds the runtime, registers the audio formats for the synth factory
 * and sets the pitch model's algorithm from the settings.
 */
#include "plugin/globalstate/GlobalState.h"

#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "playback/synth/SampleRererCache.h"
#include "plugin/logging/Logging.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

GlobalState::GlobalState()
    : lookAndFeel (ZernoLookAndFeel::getSharedInstance())
{
    // Made before the constructor's first logLine.
    log = std::make_unique<DocumentLog>();
    logLine ("Host DAW: " + juce::String (juce::PluginHostType().getHostDescription()));

    // Bound once per process (later documents find it bound); a missing library leaves
    // analysis off with one "ERROR" line instead of failing here.
    runtimeUse.emplace();

    formatManager.registerBasicFormats();
    // The synth factory keeps the manager's address; both are members of this object.
    synthFactory.setFormatManager (&formatManager);

    editorRegistry.addListener (this);
    pitchModel.setAlgorithmName (settings.getAlgoName().toStdString());
}

GlobalState::~GlobalState()
{
    editorRegistry.removeListener (this);
    // Releases cached samples no longer in use before the boxes and the log go.
    SampleRererCache::purgeUnused();

    // Earliest first; another document's alerts stay, and so does their answer.
    for (auto& box : messageBoxes)
        box.close();

    // The log is closed last, after the message boxes.
    log.reset();
}

void GlobalState::setSongModel (std::unique_ptr<SongDataModel> newModel)
{
    songModel = std::move (newModel);
}

void GlobalState::addEditor (DocumentEditor* editor)
{
    jassert (editor != nullptr);

    openEditors.push_back (editor);
    editorRegistry.add (editor->getEditorWindow());
    // add activates an editor only when it already holds focus. This call always activates the new
    // window, because it is registered and the walk starts at the window itself.
    editorRegistry.activateEditorContaining (&editor->getEditorWindow());
}

void GlobalState::removeEditor (DocumentEditor* editor)
{
    // Every copy of the pointer is erased; a null editor leaves the registry as it is.
    openEditors.erase (std::remove (openEditors.begin(), openEditors.end(), editor), openEditors.end());

    if (editor != nullptr)
        editorRegistry.remove (editor->getEditorWindow());

    // When the removed editor was active, the registry's first remaining entry takes over; with no
    // editors left, the active editor stays null.
    editorRegistry.activateFirstIfNoneActive();
}

juce::AudioProcessorEditor* GlobalState::getActiveEditor() const
{
    return editorRegistry.getActiveEditor();
}

DocumentEditor* GlobalState::findEditorOfTrack (const juce::String& trackName) const
{
    const auto found = std::find_if (openEditors.begin(), openEditors.end(), [&trackName] (DocumentEditor* editor)
                                     {
                                         // The first match in opening order wins. An empty name
                                         // finds an editor whose view edits no track.
                                         return editor->getEditingTrack() == trackName;
                                     });

    return found != openEditors.end() ? *found : nullptr;
}

void GlobalState::showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    // A host run without a display (a render server, a headless test) cannot show a
    // window; the alert goes to the log instead, unanswered.
    if (juce::Desktop::getInstance().isHeadless())
    {
        logLine ("Alert not shown (no display): " + options.getTitle() + ": " + options.getMessage());
        return;
    }

    // Closed boxes are pruned before the new one is kept, so the list holds only alerts still open
    // plus this one.
    messageBoxes.erase (std::remove_if (messageBoxes.begin(), messageBoxes.end(),
                                        [] (const ScopedMessageBox& box) { return ! box.isShowing(); }),
                        messageBoxes.end());

    messageBoxes.push_back (ScopedMessageBox::show (options, std::move (callback)));
}

int GlobalState::getNumMessageBoxesShown() const
{
    // Only boxes still showing are counted; closed ones stay in the list until the next
    // showMessageBox prunes them.
    return static_cast<int> (std::count_if (messageBoxes.begin(), messageBoxes.end(),
                                            [] (const ScopedMessageBox& box) { return box.isShowing(); }));
}
