/*
 * Shows and edits the notes of one track, the editing track, on a time axis and a pitch-row axis,
 * with its spectrogram and pitch-activation images behind them. Layers built from pitch model
 * results live in registeredLayers and are drawn in shownLayers order; at most one note layer is
 * active and receives the note-edit commands. Listener callbacks from the pitch, view, playhead
 * and song models keep layers, view rectangle and progress gauges in step, ignoring layer events
 * of other tracks. Painting reuses a cached background image of key rows and image layers until
 * its inputs change.
 */
#include "noteeditor/editor/NoteEditor.h"

#include "model/Identifiers.h"
#include "noteeditor/editor/SpectrogramBlock2d.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/piano/MidiNoteName.h"
#include "noteeditor/progress/ProgressGaugeGuiAttachment.h"
#include "plugin/globalstate/LambdaTimer.h"
#include "plugin/settings/AppSettings.h"

#include <algorithm>

namespace
{
const juce::Colour whiteKeyRowColour { 0xff25282b };
const juce::Colour blackKeyRowColour { 0xff212326 };
const juce::Colour regionBoundColour { 0xff708090 };

/** Seconds the model's analysis puts in front of the audio, which activation columns still count. */
constexpr double analysisLeadIn = 0.048;

// The pitch class decides: 61 % 12 = 1 gives a black row. A negative pitch leaves a negative
// remainder and counts as white.
bool isBlackKey (int pitch)
{
    switch (pitch % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

// Null for a null pointer and for every layer that is not a NoteLayer, such as the image layers.
NoteLayer* asNoteLayer (const NoteEditor::LayerPtr& layer)
{
    return dynamic_cast<NoteLayer*> (layer.get());
}

/** "track|source" of a layer key "track|source:kind". */
juce::String resultKeyOf (const juce::String& layerKey)
{
    // A key that splits into fewer than two parts is returned unchanged, so it still groups its
    // own layers when region bounds are painted.
    const auto parts = PitchModel::splitLayerKey (layerKey);
    return parts.size() >= 2 ? parts[0] + "|" + parts[1] : layerKey;
}

juce::String kindOf (const juce::String& layerKey)
{
    // Empty unless the key has all three parts, which makes paintImageLayer treat the layer as
    // neither "pitch" nor "spec".
    const auto parts = PitchModel::splitLayerKey (layerKey);
    return parts.size() == 3 ? parts[2] : juce::String();
}

int findTrack (const PitchModel& model, juce::String key)
{
    return model.findGroupIndex (key);
}

/** Stored colours are ARGB hex text, lower case by default and upper case when chosen in
    the settings dialog; both read the same. A damaged value gives the default colour
    rather than invisible notes. */
juce::uint32 parseArgb (const juce::String& text)
{
    // Trimmed text of one to eight hex digits is read as it is. Anything else, an empty string
    // included, falls back to AppSettings::defaultColour.
    const auto hex = text.trim();

    if (hex.isEmpty() || hex.length() > 8 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return (juce::uint32) juce::String (AppSettings::defaultColour).getHexValue32();

    return (juce::uint32) hex.getHexValue32();
}
} // namespace

//==============================================================================
NoteEditor::NoteEditor (PlayHeadState& playHeadState, PitchModel& pitchModelToUse, ViewModel& viewModelToUse,
                        SongDataModel& songModelToUse, AppSettings& settingsToUse,
                        juce::ApplicationCommandManager& commandManagerToUse, juce::UndoManager& undoManagerToUse,
                        juce::MidiKeyboardState& keyboardStateToUse, bool isAraMode)
    : ProgressMonitorSite (static_cast<juce::Component&> (*this)),
      playHead (playHeadState),
      pitchModel (pitchModelToUse),
      viewModel (viewModelToUse),
      songModel (songModelToUse),
      settings (settingsToUse),
      commandManager (commandManagerToUse),
      undoManager (undoManagerToUse),
      keyboardState (keyboardStateToUse),
      isAra (isAraMode),
      rowToMidi (NoteRows::makeNoteAxisRowToMidi()),
      refreshTimer (std::make_unique<LambdaTimer> ([this] { refreshShownTracks(); }))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    viewModel.setNoteSpan (numRows);
    viewModel.setVisibleNoteRange ({ 0.0, (double) numRows });

    pitchModel.addListener (this);
    viewModel.addListener (this);
    playHead.addListener (this);
    songModel.addListener (this);

    // A view model that already shows some time reaches the drawing space at once.
    visibleTimeRangeChanged (viewModel.getVisibleTimeRange());

    commandManager.registerAllCommandsForTarget (this);
}

NoteEditor::~NoteEditor()
{
    // -99 is the value getNoteNumberAt uses for no note.
    previewNote (-99);

    // Cleared only when this editor is the first target, so a target set by another component is
    // left in place while the manager keeps no pointer to this one.
    if (commandManager.getFirstCommandTarget (0) == this)
        commandManager.setFirstCommandTarget (nullptr);

    // The timer's callback captures this, so it is stopped before the rest of the teardown.
    refreshTimer->stopTimer();
    songModel.removeListener (this);
    viewModel.removeListener (this);
    playHead.removeListener (this);
    pitchModel.removeListener (this);

    for (const auto& [task, gauge] : progressGauges)
        removeChildComponent (gauge.get());
}

void NoteEditor::addListener (Listener* listener) { listeners.add (listener); }
void NoteEditor::removeListener (Listener* listener) { listeners.remove (listener); }

//==============================================================================
double NoteEditor::xToTime (double x) const
{
    // Pixels to seconds across the visible time: with width 800, visible length 10 s and start 5
    // s, x = 400 gives 400 × 10 / 800 + 5 = 10 s. A zero width gives 0.
    const auto width = localBounds.getWidth();
    return width == 0 ? 0.0 : x * viewModel.visibleLength / width + viewModel.getVisibleTimeRange().getStart();
}

double NoteEditor::timeToX (double t) const
{
    const auto length = viewModel.visibleLength;
    return length == 0.0 ? 0.0 : (t - viewModel.getVisibleTimeRange().getStart()) * localBounds.getWidth() / length;
}

double NoteEditor::yToRow (double y) const
{
    // Pixels to rows of the view rectangle: with the bounds' top at 0, viewRect y 100 and height
    // 200 over 400 pixels, y = 200 gives 200 × 200 / 400 + 100 = 200.
    const auto height = localBounds.getHeight();
    return height == 0 ? 0.0 : (y - localBounds.getY()) * viewRect.getHeight() / height + viewRect.getY();
}

double NoteEditor::rowToY (double row) const
{
    return viewRect.getHeight() == 0.0 ? 0.0
                                       : localBounds.getY() + (row - viewRect.getY()) * localBounds.getHeight() / viewRect.getHeight();
}

double NoteEditor::xToViewX (double x) const
{
    // Gives the view rectangle's x unit, hundredths of the total time, where xToTime gives
    // seconds.
    const auto width = localBounds.getWidth();
    return width == 0 ? 0.0 : (x - localBounds.getX()) * viewRect.getWidth() / width + viewRect.getX();
}

int NoteEditor::getNoteNumberAt (juce::Point<int> position) const
{
    // Without a height no row can be found. -99 means no note, as for rounded rows outside the
    // rowToMidi table.
    if (localBounds.getHeight() == 0)
        return -99;

    const auto row = juce::roundToInt (yToRow (position.y));
    return row >= 0 && row < numRows ? rowToMidi[(size_t) row] : -99;
}

double NoteEditor::getSemitoneHeight() const
{
    return viewRect.getHeight() == 0.0 ? 0.0 : NoteRows::rowsPerSemitone * localBounds.getHeight() / viewRect.getHeight();
}

void NoteEditor::setViewRect (juce::Rectangle<double> r)
{
    // A zero height stands for the whole row axis.
    if (r.getHeight() == 0.0)
        r.setHeight (totalRect.getHeight());

    // Size is capped first so that the shifts below can fit the rectangle inside totalRect: with
    // totalRect from 0 to 100, a rectangle at x 95 with width 10 moves to x 90.
    r.setWidth (std::min (r.getWidth(), totalRect.getWidth()));
    r.setHeight (std::min (r.getHeight(), totalRect.getHeight()));

    if (r.getRight() > totalRect.getRight())
        r.setX (totalRect.getRight() - r.getWidth());

    if (r.getX() < totalRect.getX())
        r.setX (totalRect.getX());

    if (r.getBottom() > totalRect.getBottom())
        r.setY (totalRect.getBottom() - r.getHeight());

    if (r.getY() < totalRect.getY())
        r.setY (totalRect.getY());

    // Halves away from zero, as the rest of the axis tables round.
    r = { std::round (r.getX()), std::round (r.getY()), std::round (r.getWidth()), std::round (r.getHeight()) };

    if (r == viewRect)
        return;

    // Read before viewRect is replaced; only a vertical move needs the piano keys repainted.
    const auto rowsMoved = r.getY() != viewRect.getY();
    viewRect = r;
    // The view model gets the rounded rows. If its callback reaches visibleNoteRangeChanged, that
    // finds them equal to viewRect and returns.
    viewModel.setVisibleNoteRange ({ r.getY(), r.getBottom() });
    // Scales are the shown fraction of the total: a width of 25 in a total 100 wide gives scaleX
    // 0.25.
    scaleX = r.getWidth() / totalRect.getWidth();
    scaleY = r.getHeight() / totalRect.getHeight();
    notifyZoomChanged();

    if (rowsMoved)
        repaintPiano();

    repaint();
}

//==============================================================================
NoteEditor::LayerPtr NoteEditor::findLayer (const juce::String& key) const
{
    const auto found = std::find_if (registeredLayers.begin(), registeredLayers.end(),
                                     [&key] (const LayerPtr& layer) { return layer->key == key; });
    return found != registeredLayers.end() ? *found : nullptr;
}

void NoteEditor::notifyLayersChanged (bool hasLayers)
{
    updateShownLayersState();
    const auto hasShown = ! shownLayers.empty();
    listeners.call ([=] (Listener& l) { l.layersChanged (hasLayers, hasShown); });
}

void NoteEditor::registerLayer (LayerPtr layer)
{
    // No check for an existing key is made here. Callers look the key up first, and
    // addSpectrogramLayer unregisters the old layer.
    if (layer == nullptr)
        return;

    // New note layers start editable. setActiveLayer then sets the edit state of a layer as it
    // becomes or stops being active.
    if (auto* noteLayer = asNoteLayer (layer))
        noteLayer->setEditable (true);

    registeredLayers.push_back (std::move (layer));
    notifyLayersChanged (true);
}

void NoteEditor::unregisterLayer (const juce::String& key)
{
    const auto layer = findLayer (key);

    if (layer == nullptr)
        return;

    // activeLayer is a raw pointer to a layer the lists own, so it is cleared before the layer can
    // be released.
    if (layer.get() == activeLayer)
        activeLayer = nullptr;

    shownLayers.erase (std::remove (shownLayers.begin(), shownLayers.end(), layer), shownLayers.end());
    registeredLayers.erase (std::remove (registeredLayers.begin(), registeredLayers.end(), layer), registeredLayers.end());
    repaint();

    // Only the removal of the last layer is reported to listeners.
    if (registeredLayers.empty())
        notifyLayersChanged (false);
}

void NoteEditor::showLayer (const juce::String& key)
{
    // A layer not yet registered is built from the pitch model's results. A key of the spectrogram
    // kind builds only its image layer. Any other kind builds whichever of the result's note and
    // pitch layers are missing, each shown as the track's flags say.
    if (findLayer (key) == nullptr)
    {
        const auto parts = PitchModel::splitLayerKey (key);

        if (parts.size() == 3)
        {
            const auto resultKey = parts[0] + "|" + parts[1];

            if (parts[2] == PitchModel::kindWord (PitchModel::spectrogramKind))
            {
                if (auto spectrogram = pitchModel.getSpectrogramLayer (parts[0], parts[1]))
                    addSpectrogramLayer (resultKey, std::move (spectrogram), true);
            }
            else if (const auto result = pitchModel.getLayer (resultKey))
            {
                const auto track = findTrack (pitchModel, parts[0]);
                addResultLayers (resultKey, result, pitchModel.getShowNotes (track), pitchModel.getShowMidi (track));
            }
        }
    }

    if (const auto layer = findLayer (key))
    {
        auto* noteLayer = asNoteLayer (layer);

        if (activeLayer == nullptr && noteLayer != nullptr)
            setActiveLayer (noteLayer);

        if (std::find (shownLayers.begin(), shownLayers.end(), layer) == shownLayers.end())
        {
            shownLayers.push_back (layer);
            repaint();
        }

        if (noteLayer != nullptr)
            noteLayer->setFilled (! pitchModel.getShowNotes (findTrack (pitchModel, key)));
    }

    notifyLayersChanged (! registeredLayers.empty());
}

void NoteEditor::hideLayer (const juce::String& key)
{
    const auto layer = findLayer (key);
    const auto shown = std::find (shownLayers.begin(), shownLayers.end(), layer);

    if (layer == nullptr || shown == shownLayers.end())
        return;

    shownLayers.erase (shown);

    // Hiding the active layer passes activity to the first note layer still shown, or to none.
    if (layer.get() == activeLayer)
    {
        const auto next = std::find_if (shownLayers.begin(), shownLayers.end(),
                                        [] (const LayerPtr& l) { return asNoteLayer (l) != nullptr; });
        setActiveLayer (next != shownLayers.end() ? asNoteLayer (*next) : nullptr);
    }

    repaint();
    updateShownLayersState();

    if (shownLayers.empty())
        notifyLayersChanged (! registeredLayers.empty());
}

void NoteEditor::setActiveLayer (NoteLayer* layer)
{
    if (layer == activeLayer)
        return;

    if (activeLayer != nullptr)
        activeLayer->setEditable (false);

    activeLayer = layer;

    // The new layer is editable only while the editor is in note edit mode.
    if (activeLayer != nullptr)
        activeLayer->setEditable (noteEditMode);

    repaint();
}

juce::uint32 NoteEditor::getNoteColour (const PitchModel::Results& result, int trackIndex) const
{
    // Outside ARA every track draws its notes in the one colour from the settings.
    if (! isAra)
        return parseArgb (settings.getMidiNoteColour());

    // In ARA mode a result colour of -1 falls back to the track's group colour.
    return result.colour != -1 ? (juce::uint32) result.colour : pitchModel.getGroupColour (trackIndex);
}

void NoteEditor::makeNoteLayer (const juce::String& resultKey, const PitchModel::Results& result, juce::uint32 colour, int trackIndex)
{
    const auto processor = pitchModel.getNoteProcessor();
    // The key is the result key plus ":midi", the form findLayer and the visibility callbacks look
    // for.
    auto layer = std::make_shared<NoteLayer> (resultKey + ":midi", (std::int32_t) colour, processor->createDecoder(),
                                              this, &songModel, &pitchModel, &undoManager);
    layer->setNoteList (result.notes);
    layer->setPlaybackRange (result.playbackStart, result.playbackEnd);
    layer->setSourceRange (result.sourceStart, result.sourceEnd);

    // Fixed decoder defaults go in first, then a profile named by the track may overwrite them.
    // Reading the parameters again after the profile lets the track's own note-start threshold and
    // pitch-bend switch win over both.
    auto parameters = layer->getDecoder()->getParameters();
    parameters.minPitch = NoteRows::lowestPitch;
    parameters.maxPitch = NoteRows::highestPitch;
    parameters.reserved1 = false;
    parameters.frameThreshold = 0.3f;
    parameters.reserved2 = -2.0f;
    parameters.minNoteFrames = 5;
    layer->setDecoderParameters (parameters);

    if (const auto profileName = pitchModel.getGroupString (trackIndex, IDs::Profile); profileName.isNotEmpty())
        layer->applyProfile (*pitchModel.getProfile (profileName.toStdString()));

    parameters = layer->getDecoder()->getParameters();
    parameters.onsetThreshold = pitchModel.getGroupFloat (trackIndex, IDs::NoteStart);
    parameters.pitchBends = pitchModel.getGroupBool (trackIndex, IDs::ShowPitchbends);
    layer->setDecoderParameters (parameters);
    layer->setActivations (result);

    registerLayer (std::move (layer));
}

void NoteEditor::fitNotesIntoView (const NoteLayer& layer)
{
    // An empty or missing note list leaves both pitches at 0. The list stays locked while byStart
    // is read.
    int lowest = 0, highest = 0;

    if (const auto& list = layer.getNoteList())
    {
        const NoteEventList::ScopedLockType lock (*list);

        if (! list->byStart.empty())
        {
            lowest = highest = list->byStart.front()->pitch;

            for (const auto& note : list->byStart)
            {
                lowest = std::min (lowest, note->pitch);
                highest = std::max (highest, note->pitch);
            }
        }
    }

    // Four semitones of margin above the highest note and below the lowest.
    const auto top = 936.0 - NoteRows::rowsPerSemitone * highest;
    // Higher pitches have smaller row numbers, so the highest note sets the top. std::max keeps
    // the range from having a negative length.
    viewModel.setVisibleNoteRange ({ top, std::max (1017.0 - NoteRows::rowsPerSemitone * lowest, top) });
}

void NoteEditor::addResultLayers (const juce::String& key, const PitchModel::ResultsPtr& result, bool showPitchLayer, bool showNoteLayer)
{
    if (result == nullptr)
        return;

    const auto trackIndex = findTrack (pitchModel, key);
    const auto colour = getNoteColour (*result, trackIndex);

    // Each layer is built only when its key is missing, so calling this again adds just what is
    // absent.
    if (findLayer (key + ":midi") == nullptr)
    {
        makeNoteLayer (key, *result, colour, trackIndex);
        // registerLayer appended it inside makeNoteLayer, so it is the last registered layer.
        const auto layer = registeredLayers.back();

        if (showNoteLayer)
            shownLayers.push_back (layer);

        // When no layer is active, the new note layer becomes active and the rows are fitted to
        // its notes.
        if (activeLayer == nullptr)
        {
            setActiveLayer (asNoteLayer (layer));
            fitNotesIntoView (*activeLayer);
        }
    }

    // The pitch layer is made only from an activation matrix named "note". Without one the result
    // gets just its note layer.
    const auto matrix = result->activations.find ("note");

    if (matrix != result->activations.end() && matrix->second != nullptr && findLayer (key + ":pitch") == nullptr)
    {
        auto layer = std::make_shared<SpectrogramBlock2d> (key + ":pitch", matrix->second, 1, (std::int32_t) colour,
                                                           *pitchModel.getNoteProcessor());
        layer->setPlaybackRange (result->playbackStart, result->playbackEnd);
        layer->setSourceRange (result->sourceStart, result->sourceEnd);
        registerLayer (layer);

        if (showPitchLayer)
            shownLayers.push_back (layer);
    }

    // Layers pushed straight into shownLayers above bypass showLayer, so the shown state is
    // refreshed here.
    updateShownLayersState();
    repaint();
}

void NoteEditor::addSpectrogramLayer (const juce::String& key, std::shared_ptr<SpectrogramBase> spectrogram, bool show)
{
    if (spectrogram == nullptr)
        return;

    const auto layerKey = key + ":spec";

    if (findLayer (layerKey) != nullptr)
        unregisterLayer (layerKey);

    // The task names the layer after the audio; the editor knows it by the region.
    spectrogram->key = layerKey;
    // registerLayer takes its own copy of the pointer, so spectrogram can still be moved into
    // shownLayers below.
    registerLayer (spectrogram);

    if (show)
    {
        shownLayers.push_back (std::move (spectrogram));
        updateShownLayersState();
        repaint();
    }
}

void NoteEditor::clearLayers()
{
    // Before the lists let the layers go: the active one is told it is no longer edited.
    setActiveLayer (nullptr);
    registeredLayers.clear();
    shownLayers.clear();
    refreshPending = false;
    updateShownLayersState();
    repaint();
}

//==============================================================================
void NoteEditor::setEditingTrack (const juce::String& name)
{
    if (name == editingTrack)
        return;

    // The gauge on display is hidden through the progress site; the others are only detached as
    // children.
    for (const auto& [task, gauge] : progressGauges)
    {
        if (getCurrentGauge() == gauge)
            hideGauge (gauge);
        else
            removeChildComponent (gauge.get());
    }

    progressGauges.clear();
    editingTrack = name;
    // Layers of the previous track are dropped before the new track's layers are built.
    clearLayers();

    const auto track = findTrack (pitchModel, name);

    if (track >= 0)
    {
        const auto keys = pitchModel.getGroupLayerKeys (name);

        for (const auto& key : keys)
        {
            // Showing the note layer builds the result's note and pitch layers. Hiding it right
            // after leaves them registered but not shown when the track's MIDI flag is off.
            showLayer (key + ":midi");

            if (! pitchModel.getShowMidi (track))
                hideLayer (key + ":midi");

            if (pitchModel.getShowNotes (track))
                showLayer (key + ":pitch");
        }

        if (pitchModel.getShowSpectrogram (track))
            for (const auto& key : keys)
                showLayer (key + ":spec");
    }

    // A running note analysis gets its gauge back, since all gauges were removed above.
    if (pitchModel.isAnalyzingNotes (name))
        analysisStarted ("AudioToMidi", name);
}

bool NoteEditor::hasSpectrogramLayer() const
{
    return std::any_of (shownLayers.begin(), shownLayers.end(), [] (const LayerPtr& l) { return l->isSpectrogram(); });
}

bool NoteEditor::isEditingTrackKey (const juce::String& key) const
{
    // The track is the text before the first '|'; a key without one is compared whole.
    return key.upToFirstOccurrenceOf ("|", false, false) == editingTrack;
}

juce::StringArray NoteEditor::getTrackSourceKeys (const juce::String& trackName) const
{
    juce::StringArray keys;

    // Each result key is collected once, though every result registers up to three layers.
    for (const auto& layer : registeredLayers)
        if (layer->key.upToFirstOccurrenceOf ("|", false, false) == trackName)
            keys.addIfNotAlreadyThere (resultKeyOf (layer->key));

    return keys;
}

void NoteEditor::setVelocityEditMode (bool shouldEditVelocity)
{
    if (velocityEditMode == shouldEditVelocity)
        return;

    velocityEditMode = shouldEditVelocity;

    if (noteEditMode && activeLayer != nullptr)
        repaint();
}

void NoteEditor::updateFilledNotes (const juce::String& resultKey)
{
    const auto pitchLayer = findLayer (resultKey + ":pitch");
    // Notes are filled when their pitch layer is missing or hidden, and outlined over a shown
    // pitch layer.
    const auto pitchShown = pitchLayer != nullptr
                            && std::find (shownLayers.begin(), shownLayers.end(), pitchLayer) != shownLayers.end();

    if (auto* noteLayer = asNoteLayer (findLayer (resultKey + ":midi")))
        noteLayer->setFilled (! pitchShown);
}

void NoteEditor::refreshShownTracks()
{
    // Stopped first, so the timer fires once per start.
    refreshTimer->stopTimer();

    if (isVisible())
    {
        // Every group's three flags are replayed; layerVisibilityChanged ignores all but the
        // editing track.
        for (int i = 0; i < pitchModel.getNumGroups(); ++i)
        {
            const auto name = pitchModel.getGroupName (i);
            layerVisibilityChanged (name, PitchModel::spectrogramKind, pitchModel.getShowSpectrogram (i));
            layerVisibilityChanged (name, PitchModel::pitchKind, pitchModel.getShowNotes (i));
            layerVisibilityChanged (name, PitchModel::midiKind, pitchModel.getShowMidi (i));
        }
    }

    // Cleared even while hidden, so a skipped refresh waits for the next visibilityChanged.
    refreshPending = false;
}

//==============================================================================
void NoteEditor::layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible)
{
    // While hidden nothing is built. visibilityChanged schedules a refresh when the editor shows
    // with no layers.
    if (group != editingTrack || ! isVisible())
        return;

    // The track's regions as the pitch model knows them too, so that layers not built yet
    // (results that arrived while the editor was hidden) are made now.
    auto keys = getTrackSourceKeys (group);

    for (const auto& key : pitchModel.getGroupLayerKeys (group))
        keys.addIfNotAlreadyThere (key);

    const auto kindText = PitchModel::kindWord (kind);

    for (const auto& key : keys)
    {
        const auto layerKey = key + ":" + kindText;

        if (visible)
            showLayer (layerKey);
        else
            hideLayer (layerKey);

        // Showing or hiding either note kind changes whether the track's notes are drawn filled.
        if (kind != PitchModel::spectrogramKind)
            updateFilledNotes (key);
    }

    updateShownLayersState();
}

void NoteEditor::layerRemoved (const juce::String& group, const juce::String& source)
{
    if (group != editingTrack)
        return;

    const auto resultKey = group + "|" + source;

    // All three kinds of the region are unregistered, whether or not each exists.
    for (const auto* kind : { ":spec", ":pitch", ":midi" })
        unregisterLayer (resultKey + kind);
}

void NoteEditor::layerNotesChanged (const juce::String& resultKey, bool showMidi, bool showNotes)
{
    if (! isEditingTrackKey (resultKey))
        return;

    const auto result = pitchModel.getLayer (resultKey);

    if (result == nullptr)
        return;

    const auto noteLayer = std::dynamic_pointer_cast<NoteLayer> (findLayer (resultKey + ":midi"));
    const auto pitchLayer = std::dynamic_pointer_cast<SpectrogramBlock2d> (findLayer (resultKey + ":pitch"));

    // Existing layers are updated in place, so the active layer and the shown order stay as they
    // are.
    if (noteLayer != nullptr)
    {
        noteLayer->setPlaybackRange (result->playbackStart, result->playbackEnd);
        noteLayer->setSourceRange (result->sourceStart, result->sourceEnd);
        noteLayer->setActivations (*result);
        noteLayer->setNoteList (result->notes);
    }

    if (pitchLayer != nullptr)
    {
        if (const auto matrix = result->activations.find ("note"); matrix != result->activations.end())
            pitchLayer->setMatrix (matrix->second);

        pitchLayer->setPlaybackRange (result->playbackStart, result->playbackEnd);
        pitchLayer->setSourceRange (result->sourceStart, result->sourceEnd);
        repaint();
    }

    // A missing layer is built now; addResultLayers skips the one that exists. showNotes goes to
    // the pitch layer and showMidi to the note layer, matching its parameter order.
    if (noteLayer == nullptr || pitchLayer == nullptr)
        addResultLayers (resultKey, result, showNotes, showMidi);

    updateShownLayersState();
}

void NoteEditor::spectrogramLayerChanged (const juce::String& resultKey, std::shared_ptr<SpectrogramBase> spectrogram, bool show)
{
    if (isEditingTrackKey (resultKey))
        addSpectrogramLayer (resultKey, std::move (spectrogram), show);
}

void NoteEditor::analysisStarted (const juce::String& taskName, const juce::String& group)
{
    // One gauge per task name. A second start of the same task, or a start for another track, is
    // ignored.
    if (group != editingTrack || progressGauges.count (taskName) > 0)
        return;

    // Known task names get readable labels; any other name is shown as it is.
    const auto label = taskName == "AudioToMidi"   ? juce::String ("Extracting Notes")
                     : taskName == "Spectrogram"   ? juce::String ("Computing Spectrogram")
                                                   : taskName;

    auto gauge = std::make_shared<ProgressGaugeGuiAttachment> (label, nullptr);
    gauge->setProgress (-1.0);
    progressGauges[taskName] = gauge;
    showGauge (gauge);
}

void NoteEditor::analysisFinished (const juce::String& taskName, const juce::String& group)
{
    if (group != editingTrack)
        return;

    const auto found = progressGauges.find (taskName);

    if (found == progressGauges.end())
        return;

    // The same split as in setEditingTrack: the displayed gauge is hidden through the site, any
    // other is only detached.
    if (getCurrentGauge() == found->second)
        hideGauge (found->second);
    else
        removeChildComponent (found->second.get());

    progressGauges.erase (found);
}

//==============================================================================
void NoteEditor::visibleTimeRangeChanged (juce::Range<double> range)
{
    visibleTime = range;
    const auto totalLength = viewModel.getTotalTimeRange().getLength();

    // Painting follows the view model's time directly, also for moves the rounded
    // view rectangle does not show.
    repaint();

    // With no total length the position cannot be a fraction of it. The view is left zero wide
    // until totalTimeRangeChanged calls again.
    if (totalLength == 0.0)
    {
        viewRect.setWidth (0.0);
        return;
    }

    // The view rectangle's x axis is in hundredths of the total: 50 to 100 s of 200 s gives x 25
    // and width 25.
    const auto x = 100.0 * range.getStart() / totalLength;
    setViewRect ({ x, viewRect.getY(), 100.0 * range.getEnd() / totalLength - x, viewRect.getHeight() });

    // The view rectangle is rounded to whole units: the slider shows the exact scale.
    scaleX = viewModel.visibleLength / totalLength;
    notifyZoomChanged();
}

void NoteEditor::totalTimeRangeChanged (juce::Range<double>)
{
    // A view restored before the clips were known has no place on the time axis yet, and
    // zooming works from that place: it is found again once the total is there.
    visibleTimeRangeChanged (viewModel.getVisibleTimeRange());
}

void NoteEditor::visibleNoteRangeChanged (juce::Range<double> range)
{
    // Already shown: a zoom stores its rows unrounded before telling the view model.
    if (range == juce::Range<double> (viewRect.getY(), viewRect.getBottom()))
        return;

    setViewRect ({ viewRect.getX(), range.getStart(), viewRect.getWidth(), range.getLength() });
}

void NoteEditor::playStateChanged (bool playing)
{
    // Only the start of playback moves the view to the playhead.
    if (playing)
        viewModel.followPlayhead (playHead.getPlayPosition(), true);
}

//==============================================================================
void NoteEditor::resized()
{
    // The coordinate conversions read this copy of the bounds.
    localBounds = getLocalBounds();
}

void NoteEditor::visibilityChanged()
{
    // When the editor shows with no layers while the model has some to show, building them waits
    // refreshDelayMilliseconds on the timer, which calls refreshShownTracks.
    if (isVisible() && registeredLayers.empty() && pitchModel.anyGroupShowsLayers())
    {
        refreshPending = true;
        refreshTimer->startTimer (refreshDelayMilliseconds);
    }
}

juce::ApplicationCommandTarget* NoteEditor::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void NoteEditor::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Commands come only from the active note layer, and only in note edit mode; otherwise the
    // editor offers none.
    if (noteEditMode && activeLayer != nullptr)
        activeLayer->getAllCommands (commands);
}

void NoteEditor::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result)
{
    if (noteEditMode && activeLayer != nullptr)
        activeLayer->getCommandInfo (command, result);
}

bool NoteEditor::perform (const InvocationInfo& info)
{
    return noteEditMode && activeLayer != nullptr && activeLayer->perform (info);
}

void NoteEditor::showContextMenu (juce::PopupMenu menu, std::function<void (int)> callback)
{
    // The menu opens at the mouse, in screen coordinates, as a one-pixel target area.
    const auto mouse = juce::Desktop::getMousePosition();
    menu.setLookAndFeel (&getLookAndFeel());

    // The deletion check keeps a choice made as the editor goes from reaching its commands.
    contextMenu.show (std::move (menu),
                      juce::PopupMenu::Options()
                          .withTargetComponent (this)
                          .withDeletionCheck (*this)
                          .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }),
                      std::move (callback));
}

juce::String NoteEditor::getTooltip()
{
    return getTooltipAt (getMouseXYRelative());
}

juce::String NoteEditor::getTooltipAt (juce::Point<int> position) const
{
    // No tooltip before any layer exists, or outside the rows of the note table.
    if (registeredLayers.empty())
        return {};

    const auto row = juce::roundToInt (yToRow (position.y));

    if (row < 0 || row >= numRows)
        return {};

    const auto note = rowToMidi[(size_t) row];
    // The key signature at the time under the mouse decides whether the name is spelled with
    // flats.
    const auto flats = songModel.getKeySignatureAt (xToTime (position.x)).usesFlats != 0;
    return juce::String (midiNoteName (note, flats)) + " (midi=" + juce::String (note) + ")";
}

//==============================================================================
void NoteEditor::paint (juce::Graphics& g)
{
    // The image layers are drawn inside paintBackground, so only region bounds and note layers are
    // drawn over it here.
    paintBackground (g);

    juce::StringArray regionsDrawn;

    for (const auto& layer : shownLayers)
    {
        // Layers of one region share a result key, so its bounds are drawn once, for the first of
        // them in shown order.
        if (regionsDrawn.addIfNotAlreadyThere (resultKeyOf (layer->key)))
            paintRegionBounds (g, *layer);

        if (auto* noteLayer = asNoteLayer (layer))
            noteLayer->paint (g, noteEditMode && noteLayer != activeLayer);
    }

    if (zoomRectActive)
        paintZoomRect (g);
}

void NoteEditor::paintBackground (juce::Graphics& g)
{
    // The key rows and the image layers change far less often than the editor repaints
    // (the playhead, the mouse marker and every note edit repaint it), and scaling a long
    // spectrogram is the dearest part of a paint: they are kept in an image of the view.
    const auto visibleStart = viewModel.getVisibleTimeRange().getStart();
    const auto visibleEnd = visibleStart + viewModel.visibleLength;

    // nextBackgroundState is refilled on every paint and compared with backgroundState, which
    // describes what the cached image holds. Any difference in size, time, rows, shading or image
    // layers redraws the image.
    auto& state = nextBackgroundState;
    state.size = getLocalBounds();
    state.visibleStart = visibleStart;
    state.visibleLength = viewModel.visibleLength;
    state.rows = { viewRect.getY(), viewRect.getBottom() };
    state.rowShading = rowShading;
    state.layers.clear();

    for (const auto& layer : shownLayers)
        if (auto* image = dynamic_cast<SpectrogramBase*> (layer.get()))
            if (layer->playbackStart < visibleEnd && layer->playbackEnd > visibleStart)
                state.layers.push_back ({ image, image->getImage (0, 0.0).get(), layer->colour, layer->playbackStart,
                                          layer->playbackEnd, layer->sourceStart, layer->sourceEnd });

    // An empty component paints nothing, not even the background.
    if (state.size.isEmpty())
        return;

    if (! background.isValid() || ! (state == backgroundState))
    {
        // The image is reallocated only when the size changes, and left uncleared because the rows
        // or the black fill cover it.
        if (background.getBounds() != state.size)
            background = juce::Image (juce::Image::RGB, state.size.getWidth(), state.size.getHeight(), false);

        juce::Graphics cached (background);

        if (rowShading)
            paintKeyRows (cached, state.size);
        else
            cached.fillAll (juce::Colours::black);

        for (const auto& layer : state.layers)
            paintImageLayer (cached, *layer.layer, kindOf (layer.layer->key));

        // After the swap backgroundState describes the image just drawn; nextBackgroundState is
        // refilled on the next paint.
        std::swap (backgroundState, nextBackgroundState);
    }

    g.drawImageAt (background, 0, 0);
}

void NoteEditor::paintZoomRect (juce::Graphics& g) const
{
    const juce::Colour outline { 0xfff0f8ff };
    const auto bounds = getLocalBounds();
    // Dimming stops at the part of the zoom rectangle inside the component. The four rectangles
    // above, below, left and right of it darken the rest at about half alpha.
    const auto r = zoomRect.getIntersection (bounds);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 128));
    g.fillRect (bounds.withBottom (r.getY()));
    g.fillRect (bounds.withTop (r.getBottom()));
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (0, r.getY(), r.getX(), r.getBottom()));
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (r.getRight(), r.getY(), bounds.getRight(), r.getBottom()));

    g.setColour (outline);
    g.drawRect (zoomRect, 1);

    // The label appears only once the rectangle is larger than 30 × 14 pixels.
    if (zoomRect.getWidth() > 30 && zoomRect.getHeight() > 14)
        g.drawText ("Zoom", zoomRect.withTrimmedLeft (4).withTrimmedRight (4).withTrimmedTop (2).withTrimmedBottom (2),
                    juce::Justification::topLeft, false);
}

void NoteEditor::paintKeyRows (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    for (int pitch = NoteRows::lowestPitch; pitch <= NoteRows::highestPitch; ++pitch)
    {
        const auto firstRow = NoteRows::firstRowOf (pitch);
        const auto top = juce::roundToInt (rowToY (firstRow));
        const auto bottom = juce::roundToInt (rowToY (firstRow + NoteRows::rowsPerSemitone));

        // Semitones wholly outside the clip are skipped. Each semitone is filled from its first
        // row to the next semitone's first row.
        if (bottom <= clip.getY() || top >= clip.getBottom())
            continue;

        g.setColour (isBlackKey (pitch) ? blackKeyRowColour : whiteKeyRowColour);
        g.fillRect (clip.getX(), top, clip.getWidth(), bottom - top);
    }
}

void NoteEditor::paintImageLayer (juce::Graphics& g, SpectrogramBase& layer, const juce::String& kind) const
{
    const auto image = layer.getImage (0, 0.0);

    if (image == nullptr || ! image->isValid() || layer.getBinsPerSemitone() <= 0)
        return;

    // Only the columns of the source range are drawn, never past the image's width.
    const auto firstColumn = layer.timeToColumn (layer.sourceStart);
    const auto endColumn = std::min (image->getWidth(), layer.timeToColumn (layer.sourceEnd));

    if (endColumn <= firstColumn)
        return;

    // Activation columns are framed from the zero samples in front of the audio.
    const auto offset = kind == "pitch" ? layer.getColumnDuration() - analysisLeadIn : 0.0;
    // With a column duration of 0.032 s the offset is 0.032 − 0.048 = −0.016 s, so activations
    // start 16 ms before the playback start. Other kinds get no offset.
    const auto left = timeToX (layer.playbackStart + offset);
    const auto right = timeToX (layer.playbackEnd);
    const auto top = rowToY (0);
    // Image rows become note rows through the bins per semitone: the image height times
    // rowsPerSemitone over binsPerSemitone, counted down from row 0.
    const auto bottom = rowToY (image->getHeight() * NoteRows::rowsPerSemitone / layer.getBinsPerSemitone());

    if (right <= left || bottom <= top)
        return;

    const auto columns = image->getClippedImage ({ firstColumn, 0, endColumn - firstColumn, image->getHeight() });
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (kind == "spec" ? juce::Graphics::mediumResamplingQuality : juce::Graphics::lowResamplingQuality);
    // stretchToFit maps the chosen columns onto the region's span in time and rows, whatever their
    // aspect ratio.
    g.drawImage (columns, juce::Rectangle<double> (left, top, right - left, bottom - top).toFloat(),
                 juce::RectanglePlacement::stretchToFit);
}

void NoteEditor::paintRegionBounds (juce::Graphics& g, const ViewableLayer& layer) const
{
    const float dashes[] = { 4.0f, 4.0f };
    const auto height = (float) getHeight();
    const auto start = (float) timeToX (layer.playbackStart);
    const auto end = (float) timeToX (layer.playbackEnd);

    // One pixel column just inside each end of the region.
    g.setColour (regionBoundColour);
    g.drawDashedLine ({ start + 1.5f, 0.0f, start + 1.5f, height }, dashes, 2, 1.0f);
    g.drawDashedLine ({ end - 0.5f, 0.0f, end - 0.5f, height }, dashes, 2, 1.0f);
}
