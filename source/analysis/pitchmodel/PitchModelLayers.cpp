/*
 * Keeps the pitch model's per-region layers (note results and spectrograms) in `layers`, each
 * found by its track group and region source, and turns between those pairs and the text keys
 * "group|source" with an optional ":kind" suffix. Storing or changing a layer runs the threshold
 * and window filters where needed and then tells listeners. updateRegion reuses a layer already
 * held, copies one made from the same audio modification, or asks the callbacks to analyse.
 * reanalyseGroup bumps a per-group counter before asking for new notes, so isCurrentNoteRequest
 * can drop answers to older requests.
 */
#include "analysis/pitchmodel/PitchModel.h"

#include "model/Identifiers.h"

namespace
{
// The position of each word is its kind number, so kindWord (2) gives "midi" and isLayerKind
// accepts exactly these four words.
const char* const kindWords[] = { "spec", "pitch", "midi", "onset" };

struct GroupAndSource
{
    std::string group, source;
};

// A ":kind" suffix is dropped, so "Track|Region:midi" gives group "Track" and source "Region"; a
// key without "|" gives an empty source.
GroupAndSource splitToGroupAndSource (const juce::String& layerKey)
{
    const auto parts = PitchModel::splitLayerKey (layerKey);
    return { parts[0].toStdString(), parts.size() > 1 ? parts[1].toStdString() : std::string() };
}

// A region key ends with "~" and the region's start, so the audio modification's ID is
// everything before the last "~" (the ID itself may hold "~").
std::string audioModificationOf (const std::string& source)
{
    // For example "mod~3~12.5" gives "mod~3", and a source without "~" is returned whole.
    const auto tilde = source.rfind ('~');
    return tilde == std::string::npos ? source : source.substr (0, tilde);
}

juce::String layerKeyText (const juce::String& group, const juce::String& source)
{
    return group + "|" + source;
}
} // namespace

juce::String PitchModel::kindWord (std::int32_t kind)
{
    // Numbers outside 0 to 3, such as -1 or 4, give an empty string.
    return kind >= 0 && kind < (std::int32_t) std::size (kindWords) ? juce::String (kindWords[kind]) : juce::String();
}

bool PitchModel::isLayerKind (const juce::String& word)
{
    for (const auto* kind : kindWords)
        if (word == kind)
            return true;

    return false;
}

// The group ends at the first "|", so the source may hold "|". A ":" suffix is split off only when
// it is a known kind: "T|a:b:midi" gives {T, "a:b", "midi"}, while "T|a:foo" gives {T, "a:foo"}. A
// key without "|" comes back as one element.
juce::StringArray PitchModel::splitLayerKey (const juce::String& key)
{
    if (! key.containsChar ('|'))
        return { key };

    const auto group = key.upToFirstOccurrenceOf ("|", false, false);
    const auto rest = key.fromFirstOccurrenceOf ("|", false, false);

    if (rest.containsChar (':'))
    {
        const auto kind = rest.fromLastOccurrenceOf (":", false, false);

        if (isLayerKind (kind))
            return { group, rest.upToLastOccurrenceOf (":", false, false), kind };
    }

    return { group, rest };
}

// Each event is copied into a new list, so edits to the copy never reach the source list; a null
// list stays null.
std::shared_ptr<NoteEventList> PitchModel::copyNoteList (const std::shared_ptr<NoteEventList>& source)
{
    if (source == nullptr)
        return nullptr;

    auto copy = std::make_shared<NoteEventList>();
    copy->reserve ((int) source->byStart.size());

    for (const auto& event : source->byStart)
        copy->insert (std::make_unique<NoteEvent> (*event));

    return copy;
}

//==============================================================================
PitchModel::ResultsPtr PitchModel::getLayer (const juce::String& layerKey) const
{
    // Named members, not a structured binding: clang 14 (the fuzz build) cannot capture bindings.
    const auto split = splitToGroupAndSource (layerKey);
    const auto& group = split.group;
    const auto& source = split.source;
    // Note layers are looked up under the flags 1, 0; callers treat an empty result as "no layer".
    return layers.find ({ source, group, 1, 0 }).notes;
}

std::shared_ptr<SpectrogramBase> PitchModel::getSpectrogramLayer (const juce::String& group, const juce::String& source) const
{
    return layers.find ({ source.toStdString(), group.toStdString(), 1, 1 }).spectrogram;
}

std::vector<juce::String> PitchModel::getGroupLayerKeys (const juce::String& group) const
{
    return callbacks != nullptr ? callbacks->getRegionKeys (group) : std::vector<juce::String>();
}

bool PitchModel::isAnalyzingNotes (const juce::String& group) const
{
    return callbacks != nullptr && callbacks->isAnalyzingNotes (group);
}

//==============================================================================
void PitchModel::storeNoteLayer (const LayerKey& key, ResultsPtr result)
{
    // Stored first, so the threshold and window filters below act on the layer just stored.
    layers.storeNotes (key, result);

    const auto layerKey = layerKeyText (key.group, key.source);
    applyThresholdFilter (layerKey.toStdString());
    applyWindowFilter (layerKey.toStdString());

    auto groupName = layerKey;
    const auto index = findGroupIndex (groupName);
    const auto showMidi = getShowMidi (index);
    const auto showNotes = getShowNotes (index);

    // Listeners are told only for keys whose notify flag is 1, with the key text without a kind
    // suffix.
    if (key.notify == 1)
        notify ([&] (Listener& l) { l.layerNotesChanged (layerKey, showMidi, showNotes); });
}

void PitchModel::storeSpectrogramLayer (const LayerKey& key, std::shared_ptr<SpectrogramBase> spectrogram)
{
    layers.storeSpectrogram (key, spectrogram);

    // Storing a null spectrogram, as setLayerColour does to drop one, tells no listener.
    if (key.notify != 1 || spectrogram == nullptr)
        return;

    const auto layerKey = layerKeyText (key.group, key.source);
    auto groupName = layerKey;
    const auto index = findGroupIndex (groupName);

    // Nothing is sent when the group is not found or its spectrograms are hidden.
    if (index >= 0 && getShowSpectrogram (index))
        notify ([&] (Listener& l) { l.spectrogramLayerChanged (layerKey, spectrogram, true); });
}

void PitchModel::storeSpectrogramLayerByKey (const juce::String& layerKey, std::shared_ptr<SpectrogramBase> spectrogram)
{
    const auto split = splitToGroupAndSource (layerKey);
    const auto& group = split.group;
    const auto& source = split.source;
    storeSpectrogramLayer ({ source, group, 1, 1 }, std::move (spectrogram));
}

void PitchModel::replaceLayerNotes (const juce::String& layerKey, std::shared_ptr<NoteEventList> notes)
{
    // The layer's keyed state, when it has one, is reset to {-1.0, 0} before its notes change.
    if (const auto found = keyedState.find (layerKey); found != keyedState.end())
        found->second = { -1.0, 0 };

    // The notes are swapped inside the shared results, so every holder of that pointer sees them;
    // no filter runs and no listener is told.
    if (auto result = getLayer (layerKey))
        result->notes = std::move (notes);
}

//==============================================================================
void PitchModel::updateRegion (const juce::String& group, const juce::String& source,
                               double playbackStart, double playbackEnd, double sourceStart, double sourceEnd)
{
    auto groupName = group;
    const auto index = findGroupIndex (groupName);
    const auto key = layerKeyText (group, source);

    // The three branches: a layer already held gets the new ranges and is filtered again;
    // otherwise a layer of the same audio modification is copied; otherwise the callbacks are
    // asked to analyse the region.
    if (auto result = getLayer (key))
    {
        const auto showMidi = getShowMidi (index);
        const auto showNotes = getShowNotes (index);
        result->playbackEnd = playbackEnd;
        result->sourceStart = sourceStart;
        result->sourceEnd = sourceEnd;
        filterByWindow (result.get());
        notify ([&] (Listener& l) { l.layerNotesChanged (key, showMidi, showNotes); });
    }
    else if (const auto reusable = findReusableNoteLayer (key))
    {
        // Both note lists are deep-copied below, so the two regions can be edited apart;
        // storeNoteLayer then filters the copy again and tells listeners.
        auto copy = std::make_shared<Results> (*reusable);
        copy->playbackStart = playbackStart;
        copy->playbackEnd = playbackEnd;
        copy->sourceStart = sourceStart;
        copy->sourceEnd = sourceEnd;
        copy->notes = copyNoteList (reusable->notes);
        copy->parkedNotes = copyNoteList (reusable->parkedNotes);
        filterByWindow (copy.get());
        storeNoteLayer ({ source.toStdString(), group.toStdString(), 1, 0 }, copy);
    }
    else if (callbacks != nullptr)
    {
        callbacks->analyzeRegionNotes (group, source);
    }

    // An existing spectrogram is announced at once, and a missing one is requested; layerAdded is
    // sent in every case.
    if (getShowSpectrogram (index))
    {
        if (auto spectrogram = getSpectrogramLayer (group, source))
            notify ([&] (Listener& l) { l.spectrogramLayerChanged (key, spectrogram, true); });
        else if (callbacks != nullptr)
            callbacks->analyzeRegionSpectrogram (group, source);
    }

    notify ([&] (Listener& l) { l.layerAdded (group, source, playbackStart, playbackEnd); });
}

PitchModel::ResultsPtr PitchModel::findReusableNoteLayer (const juce::String& layerKey) const
{
    const auto split = splitToGroupAndSource (layerKey);
    const auto& group = split.group;
    const auto& source = split.source;
    const auto modification = audioModificationOf (source);
    ResultsPtr found;
    bool matched = false;

    // forEach cannot stop early, so the matched flag keeps the first match in visiting order. For
    // example, source "mod~12.5" matches a stored note layer of source "mod~40" in the same group.
    layers.forEach ([&] (const LayerKey& key, const LayerEntry& entry)
                    {
                        if (! matched && key.group == group && key.notify == 1 && key.isSpectrogram == 0
                            && audioModificationOf (key.source) == modification)
                        {
                            found = entry.notes;
                            matched = true;
                        }
                    });

    return found;
}

void PitchModel::removeLayer (const juce::String& group, const juce::String& source)
{
    // Only listeners are told; the stored layers stay in `layers`.
    notify ([&] (Listener& l) { l.layerRemoved (group, source); });
}

void PitchModel::setLayerPlaybackRange (const juce::String& group, const juce::String& source,
                                        double oldStart, double start, double end)
{
    const auto result = getLayer (layerKeyText (group, source));
    const auto spectrogram = getSpectrogramLayer (group, source);

    if (result != nullptr)
    {
        result->playbackStart = start;
        result->playbackEnd = end;
    }

    if (spectrogram != nullptr)
        spectrogram->setPlaybackRange (start, end);

    // Listeners are told only when a note layer or a spectrogram exists for the pair.
    if (result != nullptr || spectrogram != nullptr)
        notify ([&] (Listener& l) { l.layerPlaybackRangeChanged (group, source, oldStart, start, end); });
}

void PitchModel::setLayerSourceRange (const juce::String& group, const juce::String& source,
                                      double oldStart, double start, double end)
{
    if (const auto result = getLayer (layerKeyText (group, source)))
    {
        result->sourceStart = start;
        result->sourceEnd = end;
        // A new source range moves the window, so the notes are filtered again; the listener call
        // below is sent even when no layer exists.
        filterByWindow (result.get());
    }

    if (const auto spectrogram = getSpectrogramLayer (group, source))
        spectrogram->setSourceRange (start, end);

    notify ([&] (Listener& l) { l.layerSourceRangeChanged (group, source, oldStart, start, end); });
}

void PitchModel::setLayerColour (const juce::String& group, const juce::String& source, std::int32_t colour)
{
    const auto result = getLayer (layerKeyText (group, source));

    // A missing layer or an unchanged colour ends here, without any notification.
    if (result == nullptr || result->colour == colour)
        return;

    result->colour = colour;

    if (getSpectrogramLayer (group, source) != nullptr && callbacks != nullptr)
    {
        auto groupName = group;
        const auto index = findGroupIndex (groupName);

        // A drawn spectrogram keeps its colour: it is analysed again, or dropped while hidden.
        if (index >= 0 && getShowSpectrogram (index))
            callbacks->analyzeRegionSpectrogram (group, source);
        else
            storeSpectrogramLayerByKey (layerKeyText (group, source), nullptr);
    }

    notify ([&] (Listener& l) { l.layerColourChanged (group, source, colour); });
}

void PitchModel::renameLayer (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    // Listeners are told only when the store reports a renamed source.
    if (layers.renameSource (group, oldSource, newSource))
        notifyLayerRenamed (group, oldSource, newSource);
}

//==============================================================================
void PitchModel::requestMissingNoteLayers (const juce::String& group)
{
    if (group.isEmpty() || callbacks == nullptr)
        return;

    // Region keys have the form "group|source"; only the part after the first "|" goes to the
    // analysis request.
    for (const auto& key : callbacks->getRegionKeys (group))
        if (getLayer (key) == nullptr)
            callbacks->analyzeRegionNotes (group, key.fromFirstOccurrenceOf ("|", false, false));
}

void PitchModel::requestMissingSpectrograms (const juce::String& group)
{
    if (group.isEmpty() || callbacks == nullptr)
        return;

    for (const auto& key : callbacks->getRegionKeys (group))
    {
        const auto source = key.fromFirstOccurrenceOf ("|", false, false);

        if (getSpectrogramLayer (group, source) == nullptr)
            callbacks->analyzeRegionSpectrogram (group, source);
    }
}

void PitchModel::reanalyseGroup (const juce::String& group)
{
    // Before the request: the analyses already queued or running answer an older one.
    ++reanalysisCounts[group];
    // Drops the group's note layers and clears the edited flag, so the coming analysis fills the
    // group again.
    layers.dropGroupNotes (group.toStdString());

    auto groupName = group;
    setNotesEdited (findGroupIndex (groupName), false);

    if (callbacks != nullptr)
        callbacks->analyzeTrackNotes (group);
}

int PitchModel::getReanalysisCount (const juce::String& group) const
{
    const auto found = reanalysisCounts.find (group);
    // A group never reanalysed counts as 0.
    return found != reanalysisCounts.end() ? found->second : 0;
}

bool PitchModel::isCurrentNoteRequest (const juce::String& group, const std::string& algorithm, int reanalysisCount) const
{
    auto name = group;
    const auto index = findGroupIndex (name);

    // A request is current only when the group exists, the algorithm matches its setting, and the
    // count still matches: a request made at count 2 is stale once reanalyseGroup raised the count
    // to 3.
    return index >= 0 && getGroupString (index, IDs::PitchAlgoName) == juce::String (algorithm)
        && getReanalysisCount (group) == reanalysisCount;
}
