/*
 * Links the note editor to the pitch model's notifications about tracks, regions and settings, and
 * adds selection queries, playhead following and note previewing. Layer keys read
 * group|source:kind, and the helpers act only when the group is the track being edited.
 * forEachSourceLayer finds one region's spec, pitch and midi layers by building their keys.
 * forEachNoteLayerOf visits each registered note layer with its key cut before the last colon, the
 * form in which the pitch model is asked. Each handler updates the matching layers and most of
 * them repaint.
 */
#include "noteeditor/editor/NoteEditor.h"

#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/piano/PianoVertical.h"

namespace
{
/** The three layer kinds one region or clip has in the editor. */
constexpr const char* sourceLayerKinds[] = { "spec", "pitch", "midi" };
} // namespace

template <typename Fn>
void NoteEditor::forEachSourceLayer (const juce::String& group, const juce::String& source, Fn&& fn)
{
    if (group != editingTrack)
        return;

    // For group Bass and source Take 1 the keys searched are Bass|Take 1:spec, :pitch and :midi; a
    // kind without a layer is skipped.
    for (const auto* kind : sourceLayerKinds)
        if (const auto layer = findLayer (group + "|" + source + ":" + kind))
            fn (*layer, kind);
}

template <typename Fn>
void NoteEditor::forEachNoteLayerOf (const juce::String& group, Fn&& fn)
{
    if (group != editingTrack)
        return;

    // Each registered note layer is visited; a key Bass|Take 1:midi is passed on as Bass|Take 1.
    for (const auto& layer : registeredLayers)
        if (auto* noteLayer = dynamic_cast<NoteLayer*> (layer.get()))
            fn (*noteLayer, layer->key.upToLastOccurrenceOf (":", false, false));
}

//==============================================================================
int NoteEditor::getNumSelectedNotes() const noexcept
{
    return activeLayer != nullptr ? activeLayer->getNumSelected() : 0;
}

bool NoteEditor::canEditSelection() const noexcept
{
    // No edit is allowed while the layer is dragging, even with a selection.
    return activeLayer != nullptr && activeLayer->hasSelection() && ! activeLayer->isDragging();
}

void NoteEditor::activateSourceLayer (const juce::String& sourceKey)
{
    // The first shown note layer whose second key part equals sourceKey becomes active; when none
    // matches, nothing changes.
    for (const auto& layer : shownLayers)
    {
        auto* noteLayer = dynamic_cast<NoteLayer*> (layer.get());
        const auto parts = PitchModel::splitLayerKey (layer->key);

        if (noteLayer != nullptr && parts.size() >= 2 && parts[1] == sourceKey)
        {
            setActiveLayer (noteLayer);
            return;
        }
    }
}

void NoteEditor::updatePlayhead (double playPosition)
{
    // A hidden editor neither follows the playhead nor updates the piano's spelling.
    if (! isVisible())
        return;

    // Follows only while no mouse press holds the view.
    if (viewModel.getFollowHoldCount() == 0)
        viewModel.followPlayhead (playPosition, true);

    if (piano != nullptr)
        piano->updateSpelling (playPosition);
}

// Sounds one note at a time on channel 1: a new note stops the previous one, the same note isn't
// retriggered, and a number outside 0-127, such as -99, just stops the current note.
void NoteEditor::previewNote (int midiNote)
{
    if (midiNote == previewNoteNumber)
        return;

    if (previewNoteNumber != -99)
        keyboardState.noteOff (1, previewNoteNumber, 1.0f);

    if (midiNote >= 0 && midiNote <= 127)
    {
        keyboardState.noteOn (1, midiNote, 1.0f);
        previewNoteNumber = midiNote;
    }
    else
    {
        previewNoteNumber = -99;
    }
}

//==============================================================================
void NoteEditor::groupRenamed (const juce::String& oldName, const juce::String& newName)
{
    if (oldName != editingTrack)
        return;

    // Rewrites the part before the first bar: Old|Take:midi becomes New|Take:midi.
    for (const auto& layer : registeredLayers)
        if (layer->key.upToFirstOccurrenceOf ("|", false, false) == oldName)
            layer->key = newName + "|" + layer->key.fromFirstOccurrenceOf ("|", false, false);
}

void NoteEditor::layerColourChanged (const juce::String& group, const juce::String& source, std::int32_t colour)
{
    forEachSourceLayer (group, source, [colour] (ViewableLayer& layer, const char*) { layer.setColour (colour); });
    repaint();
}

void NoteEditor::layerPlaybackRangeChanged (const juce::String& group, const juce::String& source,
                                            double oldStart, double start, double end)
{
    forEachSourceLayer (group, source, [=] (ViewableLayer& layer, const char*) { layer.playbackRangeChanged (oldStart, start, end); });
    repaint();
}

void NoteEditor::layerSourceRangeChanged (const juce::String& group, const juce::String& source,
                                          double oldStart, double start, double end)
{
    forEachSourceLayer (group, source, [=] (ViewableLayer& layer, const char*) { layer.sourceRangeChanged (oldStart, start, end); });
    repaint();
}

void NoteEditor::layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    const auto track = juce::String (group);
    const auto renamed = track + "|" + juce::String (newSource) + ":";
    // Renaming Take 1 to Take 2 in Bass turns Bass|Take 1:pitch into Bass|Take 2:pitch and keeps
    // each kind.
    forEachSourceLayer (track, oldSource, [&] (ViewableLayer& layer, const char* kind) { layer.key = renamed + kind; });
}

void NoteEditor::layerNotesFiltered (const juce::String& group, const juce::String&)
{
    // The source argument is unused: every note layer of the track is reloaded from the model,
    // ranges first, then activations and notes.
    forEachNoteLayerOf (group, [this] (NoteLayer& noteLayer, const juce::String& layerKey)
    {
        if (const auto result = pitchModel.getLayer (layerKey))
        {
            noteLayer.setPlaybackRange (result->playbackStart, result->playbackEnd);
            noteLayer.setSourceRange (result->sourceStart, result->sourceEnd);
            noteLayer.setActivations (*result);
            noteLayer.setNoteList (result->notes);
        }
    });
}

void NoteEditor::groupSettingChanged (const juce::String& group, std::int32_t, std::int32_t setting, float value,
                                      const juce::String& text)
{
    if (group != editingTrack)
        return;

    forEachNoteLayerOf (group, [&] (NoteLayer& noteLayer, const juce::String& layerKey)
    {
        if (setting == PitchModel::profileSetting)
        {
            // A profile setting applies the named profile; a name the model doesn't know leaves
            // the layer unchanged.
            if (const auto* profile = pitchModel.getProfile (text.toStdString()))
                noteLayer.applyProfile (*profile);
        }
        else if (noteLayer.setParameter (setting, value, text.toStdString()))
        {
            // The layer's list holds the user's edits: store it as it is rather than decode
            // the notes again, which would throw the edits away.
            pitchModel.replaceLayerNotes (layerKey, noteLayer.getNoteList());
        }
    });

    repaint();
}

void NoteEditor::modelSettingChanged (std::int32_t setting, float value, const juce::String&)
{
    constexpr std::int32_t rowShadingSetting = 2;
    // Any non-zero value turns shading on; only one setting number is acted on, and the repaint
    // happens only when the state changes.
    const auto shade = value != 0.0f;

    if (setting != rowShadingSetting || shade == rowShading)
        return;

    rowShading = shade;
    repaint();
}
