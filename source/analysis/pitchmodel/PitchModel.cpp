/*
 * Holds the settings of each group (track) as a child of one ValueTree, along with group colours,
 * analysis profiles, stored layer results and a note clipboard. Every setter checks the index and
 * whether the value really changes, writes the tree property, then tells the listeners through
 * notify. restoreFromTree rebuilds all groups from an archive, clamping or replacing numbers
 * before they are stored. Group keys join the group name and a source with "|", so names are
 * stripped of that separator when they are set.
 */
#include "analysis/pitchmodel/PitchModel.h"

#include "model/Identifiers.h"
#include "plugin/logging/Logging.h"

#include <cmath>

namespace
{
// getGroupColour returns the first for a group without a stored colour and the second for a
// negative index.
constexpr juce::uint32 defaultGroupColour = 0xFFC9AC5C;
constexpr juce::uint32 invalidGroupColour = 0xFFFF0000;

// Fields other than the model name and the sensitivity keep their defaults.
PitchProfile makeProfile (std::string modelName, float sensitivity)
{
    PitchProfile profile;
    profile.modelName = std::move (modelName);
    profile.sensitivity = sensitivity;
    return profile;
}

// NaN and values below the range give the lower bound.
float clampSetting (float value, float lowest, float highest)
{
    // Example: with the gain range 0 to 2, NaN gives 0 and 3 gives 2.
    if (! (value >= lowest))
        return lowest;

    return std::min (value, highest);
}

/** The range of a numeric track setting: the sensitivity 0 to 1, the gains 0 to 2, the pans -1 to 1. */
juce::Range<float> rangeOf (const juce::Identifier& setting)
{
    // Any other setting, the note-start sensitivity included, uses 0 to 1.
    if (setting == IDs::AudioPlayVol || setting == IDs::MidiVol)
        return { 0.0f, 2.0f };

    if (setting == IDs::AudioPlayPan || setting == IDs::MidiPan)
        return { -1.0f, 1.0f };

    return { 0.0f, 1.0f };
}

// Any kind other than the first three, midiKind included, maps to the MIDI visibility property.
const juce::Identifier& propertyOfKind (std::int32_t kind)
{
    switch (kind)
    {
        case PitchModel::spectrogramKind: return IDs::ShowSpectrogram;
        case PitchModel::pitchKind:       return IDs::ShowNotes;
        case PitchModel::onsetKind:       return IDs::ShowOnsets;
        default:                          return IDs::ShowMidi;
    }
}
} // namespace

// Profiles are looked up by lower-case name, and "general" must exist because getProfile falls
// back to it with at(). The "grand piano" profile runs the "ac piano" model.
PitchModel::PitchModel (juce::ValueTree groupTree)
    : groups (std::move (groupTree))
{
    profiles["general"] = makeProfile ("general", 0.6f);
    profiles["grand piano"] = makeProfile ("ac piano", 0.65f);
    profiles["guitar dist"] = makeProfile ("guitar dist", 0.3f);
}

PitchModel::~PitchModel() = default;

//==============================================================================
void PitchModel::addListener (Listener* listener) { listeners.add (listener); }
void PitchModel::removeListener (Listener* listener) { listeners.remove (listener); }

// A member-function pointer lets both analysis notifications share one notify call.
void PitchModel::callListeners (void (Listener::*callback) (const juce::String&, const juce::String&),
                                const juce::String& first, const juce::String& second)
{
    notify ([&] (Listener& l) { (l.*callback) (first, second); });
}

void PitchModel::notifyAnalysisStarted (const juce::String& taskName, const juce::String& group)
{
    callListeners (&Listener::analysisStarted, taskName, group);
}

void PitchModel::notifyAnalysisFinished (const juce::String& taskName, const juce::String& group)
{
    callListeners (&Listener::analysisFinished, taskName, group);
}

void PitchModel::notifyGroupColoursChanged()
{
    notify ([] (Listener& l) { l.groupColoursChanged(); });
}

void PitchModel::notifyLayerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    notify ([&] (Listener& l) { l.layerRenamed (group, oldSource, newSource); });
}

void PitchModel::notifyGroupSettingChanged (const juce::String& group, std::int32_t setting, float value, const juce::String& text)
{
    notify ([&] (Listener& l) { l.groupSettingChanged (group, 2, setting, value, text); });
}

void PitchModel::notifyModelSettingChanged (float value, const juce::String& text)
{
    notify ([&] (Listener& l) { l.modelSettingChanged (pitchbendsOrEditModeSetting, value, text); });
}

//==============================================================================
int PitchModel::findGroupIndex (juce::String& key) const
{
    if (key.containsChar ('|'))
        key = key.upToFirstOccurrenceOf ("|", false, false);

    if (key.isEmpty())
        return -1;

    for (int i = 0; i < groups.getNumChildren(); ++i)
        if (groups.getChild (i)[IDs::GroupName].toString() == key)
            return i;

    return -1;
}

bool PitchModel::getGroupBool (int index, const juce::Identifier& id) const
{
    // An invalid index gives false, as does a missing property, whose empty var converts to false.
    return isValidIndex (index) && static_cast<bool> (getGroup (index)[id]);
}

juce::String PitchModel::getGroupString (int index, const juce::Identifier& id) const
{
    return isValidIndex (index) ? getGroup (index)[id].toString() : juce::String();
}

float PitchModel::getGroupFloat (int index, const juce::Identifier& id) const
{
    // The var is read as double and narrowed, so a missing property reads 0.
    return isValidIndex (index) ? static_cast<float> (static_cast<double> (getGroup (index)[id])) : 0.0f;
}

juce::String PitchModel::getGroupName (int index) const { return getGroupString (index, IDs::GroupName); }
bool PitchModel::getShowSpectrogram (int index) const { return getGroupBool (index, IDs::ShowSpectrogram); }
bool PitchModel::getShowNotes (int index) const { return getGroupBool (index, IDs::ShowNotes); }
bool PitchModel::getShowMidi (int index) const { return getGroupBool (index, IDs::ShowMidi); }

bool PitchModel::isLayerVisible (int index, std::int32_t kind) const
{
    // Kinds outside spectrogramKind to midiKind give false without reading the tree.
    if (kind < spectrogramKind || kind > midiKind)
        return false;

    return getGroupBool (index, propertyOfKind (kind));
}

// Onset visibility is not part of this test.
bool PitchModel::anyGroupShowsLayers() const
{
    for (int i = 0; i < groups.getNumChildren(); ++i)
        if (getShowSpectrogram (i) || getShowNotes (i) || getShowMidi (i))
            return true;

    return false;
}

bool PitchModel::getMidiEditMode() const
{
    return static_cast<bool> (groups[IDs::MidiEditMode]);
}

// The name is taken by value so it can be lowered in place. Example: "Guitar Dist" finds "guitar
// dist", and an unknown name gets the "general" profile.
const PitchProfile* PitchModel::getProfile (std::string name) const
{
    // Only ASCII letters are lowered: other bytes of a UTF-8 name stay as they are.
    for (auto& c : name)
        c = (char) std::tolower ((unsigned char) c);

    const auto found = profiles.find (name);
    return found != profiles.end() ? &found->second : &profiles.at ("general");
}

juce::uint32 PitchModel::getGroupColour (int index) const
{
    if (index < 0)
        return invalidGroupColour;

    // A name with no stored colour gets the default.
    const auto found = groupColours.find (getGroupName (index));
    return found != groupColours.end() ? found->second : defaultGroupColour;
}

juce::String PitchModel::stripKeySeparator (const juce::String& text)
{
    return text.removeCharacters ("|");
}

// The std::string counterpart of stripKeySeparator, used for names that go on to the LayerMap.
std::string PitchModel::stripKeySeparatorStd (const std::string& text)
{
    std::string result;
    result.reserve (text.size());

    for (auto c : text)
        if (c != '|')
            result += c;

    return result;
}

void PitchModel::splitGroupKey (const juce::String& key, juce::String& group, juce::String& source)
{
    // Everything after the first "|" is the source, so a host ID holding "|" stays whole.
    group = key.upToFirstOccurrenceOf ("|", false, false);
    // Example: "Bass|a|b" gives group "Bass" and source "a|b". A key without "|" gives an empty
    // source.
    source = key.fromFirstOccurrenceOf ("|", false, false);
}

//==============================================================================
void PitchModel::sendGroupUpdated (int index, float audioPlayVol, float audioPlayPan)
{
    // All values are read before notifying, so every listener sees the same snapshot even if one
    // of them changes the tree. The audio gain and pan come from the caller, not the tree. Callers
    // pass the index of an existing group.
    const auto group = getGroup (index);
    const auto name = group[IDs::GroupName].toString();
    const auto displayName = group[IDs::StemDisplayName].toString();
    const auto colour = getGroupColour (index);
    const auto showSpectrogram = getShowSpectrogram (index);
    const auto showNotes = getShowNotes (index);
    const auto showMidi = getShowMidi (index);
    const auto algoName = group[IDs::PitchAlgoName].toString();
    const auto profile = group[IDs::Profile].toString();
    const auto playAudio = getGroupBool (index, IDs::PlayAudio);
    const auto playMidi = getGroupBool (index, IDs::PlayMidi);
    const auto midiVol = getGroupFloat (index, IDs::MidiVol);
    const auto midiPan = getGroupFloat (index, IDs::MidiPan);

    notify ([&] (Listener& l)
            {
                l.groupUpdated (name, displayName, colour, showSpectrogram, showNotes, showMidi, algoName, profile,
                                playAudio, playMidi, midiVol, midiPan, audioPlayVol, audioPlayPan);
            });
}

void PitchModel::addGroup (const juce::String& name, const juce::String& stemDisplayName, juce::uint32 colour)
{
    // findGroupIndex trims its argument, so a copy is searched. A name such as "Bass|x" is skipped
    // when "Bass" exists, yet a new group stores the whole name.
    auto key = name;

    if (findGroupIndex (key) >= 0)
        return;

    // New groups take the current algorithmName as both algorithm and profile, and their
    // sensitivity and pitch-bend display come from that profile.
    const auto* profile = getProfile (algorithmName);
    juce::ValueTree group (IDs::PitchGroup);
    group.setProperty (IDs::GroupName, name, nullptr);
    group.setProperty (IDs::StemDisplayName, stemDisplayName, nullptr);
    group.setProperty (IDs::ShowSpectrogram, false, nullptr);
    group.setProperty (IDs::ShowNotes, false, nullptr);
    group.setProperty (IDs::ShowMidi, true, nullptr);
    group.setProperty (IDs::PitchAlgoName, juce::String (algorithmName), nullptr);
    group.setProperty (IDs::Profile, juce::String (algorithmName), nullptr);
    group.setProperty (IDs::NoteStart, (double) profile->sensitivity, nullptr);
    group.setProperty (IDs::ShowPitchbends, profile->showPitchbends, nullptr);
    group.setProperty (IDs::PlayAudio, true, nullptr);
    group.setProperty (IDs::AudioPlayVol, 1.0, nullptr);
    group.setProperty (IDs::AudioPlayPan, 0.0, nullptr);
    group.setProperty (IDs::PlayMidi, false, nullptr);
    group.setProperty (IDs::MidiVol, 1.0, nullptr);
    group.setProperty (IDs::MidiPan, 0.0, nullptr);
    group.setProperty (IDs::NotesEdited, false, nullptr);
    groups.appendChild (group, nullptr);

    groupColours[name] = colour;
    // The new group is the last child, and it starts at unity audio gain and centre pan.
    sendGroupUpdated (groups.getNumChildren() - 1, 1.0f, 0.0f);
}

void PitchModel::removeGroup (const juce::String& name)
{
    auto key = name;
    const auto index = findGroupIndex (key);

    if (index < 0)
        return;

    groups.removeChild (index, nullptr);
    notify ([&] (Listener& l) { l.groupRemoved (name); });
}

void PitchModel::renameGroup (int index, std::string newName)
{
    if (! isValidIndex (index))
        return;

    // Comparing after stripping means renaming "Bass" to "Ba|ss" changes nothing.
    newName = stripKeySeparatorStd (newName);
    const auto oldName = getGroupName (index);
    const juce::String renamed (newName);

    if (renamed == oldName)
        return;

    // Stored results are moved to the new group key before the tree is renamed, so both use the
    // new name by the time listeners are told.
    layers.renameGroup (oldName.toStdString(), newName);
    getGroup (index).setProperty (IDs::GroupName, renamed, nullptr);

    // The colour follows the group; otherwise it would be lost for good.
    if (const auto found = groupColours.find (oldName); found != groupColours.end())
    {
        const auto colour = found->second;
        groupColours.erase (found);
        groupColours[renamed] = colour;
    }

    notify ([&] (Listener& l) { l.groupRenamed (oldName, renamed); });
}

void PitchModel::restoreFromTree (const juce::ValueTree& saved)
{
    // Restoring replaces everything: all group properties and children go, and the edit mode is
    // read and announced before any group is added.
    keyedState.clear();
    groups.removeAllProperties (nullptr);
    groups.removeAllChildren (nullptr);

    const auto editMode = static_cast<bool> (saved[IDs::MidiEditMode]);
    groups.setProperty (IDs::MidiEditMode, editMode, nullptr);
    notifyModelSettingChanged (editMode ? 1.0f : 0.0f, {});

    const auto orDefault = [] (const juce::ValueTree& tree, const juce::Identifier& id, const juce::var& fallback)
    {
        return tree.hasProperty (id) ? tree[id] : fallback;
    };

    const auto copyAsStored = [] (const juce::ValueTree& from, juce::ValueTree& to, const juce::Identifier& id)
    {
        // A missing property is stored as an empty var, which later reads as false or 0.
        to.setProperty (id, from.hasProperty (id) ? from[id] : juce::var(), nullptr);
    };

    int position = 0;

    for (const auto& stored : saved)
    {
        // Only groups are restored; a name never keeps the key separator.
        if (! stored.hasType (IDs::PitchGroup))
            continue;

        juce::ValueTree group (IDs::PitchGroup);
        group.setProperty (IDs::GroupName, stripKeySeparator (stored[IDs::GroupName].toString()), nullptr);
        copyAsStored (stored, group, IDs::ShowSpectrogram);
        copyAsStored (stored, group, IDs::ShowNotes);
        copyAsStored (stored, group, IDs::ShowMidi);
        group.setProperty (IDs::PitchAlgoName, orDefault (stored, IDs::PitchAlgoName, juce::String (algorithmName)), nullptr);

        // A missing profile and the old "all" both become "other".
        auto profile = orDefault (stored, IDs::Profile, "other").toString();
        group.setProperty (IDs::Profile, profile == "all" ? juce::String ("other") : profile, nullptr);

        // Numbers from an archive reach the audio thread: never let one be non-finite or
        // out of range. A missing sensitivity still reads 0.
        const auto name = group[IDs::GroupName].toString();
        const auto safeNumber = [&] (const juce::Identifier& id, const juce::var& value)
        {
            return makeRestoredSettingSafe (name, id, value, group[IDs::Profile].toString());
        };

        // A stored sensitivity is made safe, while a missing one is stored as an empty var.
        const auto noteStart = stored.hasProperty (IDs::NoteStart) ? juce::var (safeNumber (IDs::NoteStart, stored[IDs::NoteStart]))
                                                                   : juce::var();
        group.setProperty (IDs::NoteStart, noteStart, nullptr);
        copyAsStored (stored, group, IDs::ShowPitchbends);
        group.setProperty (IDs::PlayAudio, orDefault (stored, IDs::PlayAudio, true), nullptr);
        group.setProperty (IDs::AudioPlayVol, safeNumber (IDs::AudioPlayVol, orDefault (stored, IDs::AudioPlayVol, 1.0)), nullptr);
        group.setProperty (IDs::AudioPlayPan, safeNumber (IDs::AudioPlayPan, orDefault (stored, IDs::AudioPlayPan, 0.0)), nullptr);
        group.setProperty (IDs::PlayMidi, orDefault (stored, IDs::PlayMidi, false), nullptr);
        group.setProperty (IDs::MidiVol, safeNumber (IDs::MidiVol, orDefault (stored, IDs::MidiVol, 1.0)), nullptr);
        group.setProperty (IDs::MidiPan, safeNumber (IDs::MidiPan, orDefault (stored, IDs::MidiPan, 0.0)), nullptr);
        group.setProperty (IDs::NotesEdited, orDefault (stored, IDs::NotesEdited, false), nullptr);

        // Groups saved with the "ac piano" algorithm are renamed to "grand piano", the name of the
        // profile that runs that model.
        if (group[IDs::PitchAlgoName].toString() == "ac piano")
            group.setProperty (IDs::PitchAlgoName, "grand piano", nullptr);

        // position counts restored groups only, and the tree was emptied above, so it is also the
        // new child's index.
        groups.addChild (group, position, nullptr);

        // The new group carries no display name at this point, so it takes the group name.
        if (group[IDs::StemDisplayName].toString().isEmpty())
            group.setProperty (IDs::StemDisplayName, group[IDs::GroupName], nullptr);

        // The restored gain and pan are read back from the tree, so listeners get the values after
        // clamping.
        sendGroupUpdated (position, getGroupFloat (position, IDs::AudioPlayVol), getGroupFloat (position, IDs::AudioPlayPan));
        ++position;
    }
}

// A non-finite value is replaced and logged: the note-start sensitivity gets the profile's value,
// gains get 1 and pans 0. A finite value is clamped to its range. Example: a MidiVol of 5 gives 2,
// a pan of -3 gives -1, and an infinite NoteStart under profile "other" falls back to "general"
// and gives 0.6.
double PitchModel::makeRestoredSettingSafe (const juce::String& group, const juce::Identifier& setting, double stored,
                                            const juce::String& profile) const
{
    if (! std::isfinite (stored))
    {
        const auto isGain = setting == IDs::AudioPlayVol || setting == IDs::MidiVol;
        const auto fallback = setting == IDs::NoteStart ? (double) getProfile (profile.toStdString())->sensitivity
                                                        : (isGain ? 1.0 : 0.0);
        logLine ("ERROR Track \"" + group + "\": the restored " + setting.toString() + " is " + juce::String (stored)
                 + ", its default " + juce::String (fallback) + " is used");
        return fallback;
    }

    const auto range = rangeOf (setting);
    return juce::jlimit ((double) range.getStart(), (double) range.getEnd(), stored);
}

//==============================================================================
void PitchModel::setGroupString (int index, const juce::Identifier& id, const juce::String& value)
{
    // The plain setters ignore an invalid index and notify no one.
    if (isValidIndex (index))
        getGroup (index).setProperty (id, value, nullptr);
}

void PitchModel::setGroupBool (int index, const juce::Identifier& id, bool value)
{
    if (isValidIndex (index))
        getGroup (index).setProperty (id, value, nullptr);
}

void PitchModel::setGroupFloat (int index, const juce::Identifier& id, float value)
{
    // Numbers are stored as double, matching what getGroupFloat reads back.
    if (isValidIndex (index))
        getGroup (index).setProperty (id, (double) value, nullptr);
}

void PitchModel::setPlayAudio (int index, bool play)
{
    if (! isValidIndex (index) || getGroupBool (index, IDs::PlayAudio) == play)
        return;

    setGroupBool (index, IDs::PlayAudio, play);
    const auto name = getGroupName (index);
    notify ([&] (Listener& l) { l.playAudioChanged (name, play); });
}

void PitchModel::setPlayMidi (int index, bool play)
{
    if (! isValidIndex (index) || getGroupBool (index, IDs::PlayMidi) == play)
        return;

    setGroupBool (index, IDs::PlayMidi, play);

    // Turning MIDI playback on also shows the MIDI layer, which requests any missing note layers
    // before playMidiChanged goes out.
    if (play)
        setLayerVisible (index, midiKind, true);

    const auto name = getGroupName (index);
    notify ([&] (Listener& l) { l.playMidiChanged (name, play); });
}

void PitchModel::setMixSetting (int index, const juce::Identifier& id, float value,
                                void (Listener::*callback) (const juce::String&, float))
{
    const auto range = rangeOf (id);
    // The value is clamped before the change test, so a NaN gain becomes 0. Example: with a stored
    // gain of 2, setting 3 clamps to 2 and notifies no one.
    value = clampSetting (value, range.getStart(), range.getEnd());

    if (! isValidIndex (index) || getGroupFloat (index, id) == value)
        return;

    setGroupFloat (index, id, value);
    const auto name = getGroupName (index);
    notify ([&] (Listener& l) { (l.*callback) (name, value); });
}

void PitchModel::setAudioPlayVol (int index, float gain) { setMixSetting (index, IDs::AudioPlayVol, gain, &Listener::audioPlayVolChanged); }
void PitchModel::setAudioPlayPan (int index, float pan) { setMixSetting (index, IDs::AudioPlayPan, pan, &Listener::audioPlayPanChanged); }
void PitchModel::setMidiVol (int index, float gain) { setMixSetting (index, IDs::MidiVol, gain, &Listener::midiVolChanged); }
void PitchModel::setMidiPan (int index, float pan) { setMixSetting (index, IDs::MidiPan, pan, &Listener::midiPanChanged); }

void PitchModel::setNotesEdited (int index, bool edited)
{
    if (! isValidIndex (index) || getGroupBool (index, IDs::NotesEdited) == edited)
        return;

    // The flag is stored as the number 1 or 0, which getGroupBool still reads as a bool.
    getGroup (index).setProperty (IDs::NotesEdited, edited ? 1.0 : 0.0, nullptr);
    const auto name = getGroupName (index);
    notify ([&] (Listener& l) { l.notesEditedChanged (name, edited); });
}

void PitchModel::setShowPitchbends (int index, bool show)
{
    if (! isValidIndex (index) || getGroupBool (index, IDs::ShowPitchbends) == show)
        return;

    setGroupBool (index, IDs::ShowPitchbends, show);
    notifyGroupSettingChanged (getGroupName (index), pitchbendsOrEditModeSetting, show ? 1.0f : 0.0f, {});
}

void PitchModel::setNoteStart (int index, float threshold, bool refilter)
{
    if (! isValidIndex (index))
        return;

    const auto stored = getGroupFloat (index, IDs::NoteStart);

    // A NaN on either side never counts as a change.
    if (std::isnan (threshold) || std::isnan (stored) || threshold == stored)
        return;

    setGroupFloat (index, IDs::NoteStart, threshold);
    const auto name = getGroupName (index);

    if (refilter)
    {
        // Only the layers for which applyThresholdFilter returns true are window-filtered and
        // announced. The group-setting notification below goes out whether or not refiltering ran.
        for (const auto& key : getGroupLayerKeys (name))
        {
            if (applyThresholdFilter (key.toStdString()))
            {
                applyWindowFilter (key.toStdString());
                notify ([&] (Listener& l) { l.layerNotesFiltered (name, key); });
            }
        }
    }

    notifyGroupSettingChanged (name, noteStartSetting, threshold, {});
}

void PitchModel::setProfile (int index, const std::string& name)
{
    if (! isValidIndex (index) || getGroupString (index, IDs::Profile) == juce::String (name))
        return;

    // An unknown name yields the "general" profile's values, yet the requested name is what gets
    // stored.
    const auto* profile = getProfile (name);
    const auto groupName = getGroupName (index);
    // Listeners hear of the profile before the sensitivity and pitch-bend display change, and
    // before the name is stored. The sensitivity is set without refiltering.
    notify ([&] (Listener& l) { l.profileChanged (groupName, profile); });

    setNoteStart (index, profile->sensitivity, false);
    setShowPitchbends (index, profile->showPitchbends);
    setGroupString (index, IDs::Profile, juce::String (name));
    notifyGroupSettingChanged (groupName, profileSetting, 0.0f, juce::String (name));
}

void PitchModel::setPitchAlgoName (int index, const std::string& name, bool reanalyse)
{
    if (! isValidIndex (index) || getGroupString (index, IDs::PitchAlgoName) == juce::String (name))
        return;

    setGroupString (index, IDs::PitchAlgoName, juce::String (name));
    // The profile follows the algorithm and uses the same name.
    setProfile (index, name);

    if (reanalyse)
    {
        reanalyseGroup (getGroupName (index));
        setLayerVisible (index, midiKind, true);
    }
}

void PitchModel::setLayerVisible (int index, std::int32_t kind, bool visible)
{
    if (! isValidIndex (index))
        return;

    const auto name = getGroupName (index);

    // Missing data is requested before the flag is stored, and this happens even when the layer
    // was already visible, since there is no change test here.
    if (visible)
    {
        if (kind == spectrogramKind)
            requestMissingSpectrograms (name);
        else
            requestMissingNoteLayers (name);
    }

    setGroupBool (index, propertyOfKind (kind), visible);
    notify ([&] (Listener& l) { l.layerVisibilityChanged (name, kind, visible); });
}

void PitchModel::setGroupColour (const juce::String& name, juce::uint32 colour)
{
    const auto found = groupColours.find (name);

    // Only groups that already have a colour entry, made by addGroup, can change colour.
    if (found == groupColours.end() || found->second == colour)
        return;

    found->second = colour;
    notifyGroupColoursChanged();
}

void PitchModel::clearNoteClipboard()
{
    noteClipboard.clear();
}

void PitchModel::setNoteClipboard (const std::vector<NoteEvent*>& notes)
{
    noteClipboard.clear();
    noteClipboard.reserve (notes.size());

    // Each note is copied with all its fields, so the clipboard stays valid after the list changes
    // or is freed. Null pointers are skipped.
    for (const auto* note : notes)
        if (note != nullptr)
            noteClipboard.push_back (*note);
}
