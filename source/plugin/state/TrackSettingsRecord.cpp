/*
 * Stores one capture track's display and playback settings as a fixed run of one-byte bools, UTF-8
 * strings and floats, and puts them back onto that track's group in the model. The writer always
 * writes a full record: with no group it reads the values from a throwaway model. The reader
 * parses every field into a local struct through a CheckedStreamReader and changes the model only
 * once all of them have arrived. After applying the values, it filters the group's layers again
 * and notifies listeners. The "NotesEdited" bool has its own write and read, placed after the
 * record.
 */
#include "plugin/state/TrackSettingsRecord.h"

#include "model/Identifiers.h"
#include "plugin/state/TreeText.h"

namespace
{
// Staging area for one record. Its initial values never reach the model: a failed read drops the
// struct, and a successful one has overwritten every field.
struct TrackSettings
{
    bool showSpectrogram = false, showNotes = false, showMidi = true;
    juce::String profile, pitchAlgoName;
    float noteStart = 0.0f;
    bool showPitchbends = false, playAudio = true, playMidi = false;
    float midiVol = 1.0f, midiPan = 0.0f, audioPlayVol = 1.0f, audioPlayPan = 0.0f;
};

// Any nonzero byte counts as true. On a failed read the value is left untouched, which
// readNotesEdited relies on to keep its false default.
bool readBool (CheckedStreamReader& reader, bool& value)
{
    std::int8_t byte = 0;

    if (! reader.readByte (byte))
        return false;

    value = byte != 0;
    return true;
}

// A negative result means the model has no group of that name; writeTrackSettings and
// readTrackSettings both test for it.
int findGroup (const PitchModel& model, const juce::String& trackName)
{
    auto key = trackName;
    return model.findGroupIndex (key);
}
} // namespace

bool writeTrackSettings (const PitchModel& model, juce::OutputStream& out, const juce::String& trackName)
{
    // Without a group, the defaults a new group of this model would get.
    std::unique_ptr<PitchModel> scratch;
    const auto* source = &model;
    auto index = findGroup (model, trackName);

    // The scratch model copies the algorithm name, so defaults that depend on it match, and its
    // added group is taken as index 0.
    if (index < 0)
    {
        scratch = std::make_unique<PitchModel> (juce::ValueTree (IDs::PitchViewer));
        scratch->setAlgorithmName (model.getAlgorithmName());
        scratch->addGroup (trackName, trackName, 0);
        source = scratch.get();
        index = 0;
    }

    const auto flag = [&] (const juce::Identifier& id) { return source->getGroupBool (index, id); };
    const auto number = [&] (const juce::Identifier& id) { return source->getGroupFloat (index, id); };

    // The write order is the record format and must match readTrackSettings field by field. Each
    // write runs before "&& ok", so one failure does not skip the later writes, but the result is
    // still false.
    auto ok = out.writeBool (flag (IDs::ShowSpectrogram));
    ok = out.writeBool (flag (IDs::ShowNotes)) && ok;
    ok = out.writeBool (flag (IDs::ShowMidi)) && ok;
    ok = out.writeString (source->getGroupString (index, IDs::Profile)) && ok;
    ok = out.writeString (source->getGroupString (index, IDs::PitchAlgoName)) && ok;
    ok = out.writeFloat (number (IDs::NoteStart)) && ok;
    ok = out.writeBool (flag (IDs::ShowPitchbends)) && ok;
    ok = out.writeBool (flag (IDs::PlayAudio)) && ok;
    ok = out.writeBool (flag (IDs::PlayMidi)) && ok;
    ok = out.writeFloat (number (IDs::MidiVol)) && ok;
    ok = out.writeFloat (number (IDs::MidiPan)) && ok;
    ok = out.writeFloat (number (IDs::AudioPlayVol)) && ok;
    ok = out.writeFloat (number (IDs::AudioPlayPan)) && ok;
    return ok;
}

bool readTrackSettings (PitchModel& model, juce::InputStream& in, const juce::String& trackName)
{
    // With no group nothing is consumed, so the stream stays at the record's start.
    const auto index = findGroup (model, trackName);

    if (index < 0)
        return false;

    // All or nothing: a record cut short leaves the track as it was.
    CheckedStreamReader reader (in);
    TrackSettings s;

    // The chain stops at the first failed read. readUtf8 also fails on a string that is not valid
    // UTF-8, so both cases leave the model unchanged.
    if (! (readBool (reader, s.showSpectrogram) && readBool (reader, s.showNotes) && readBool (reader, s.showMidi)
           && TreeText::readUtf8 (reader, s.profile) && TreeText::readUtf8 (reader, s.pitchAlgoName)
           && reader.readFloat (s.noteStart) && readBool (reader, s.showPitchbends) && readBool (reader, s.playAudio)
           && readBool (reader, s.playMidi) && reader.readFloat (s.midiVol) && reader.readFloat (s.midiPan)
           && reader.readFloat (s.audioPlayVol) && reader.readFloat (s.audioPlayPan)))
        return false;

    model.setLayerVisible (index, PitchModel::spectrogramKind, s.showSpectrogram);
    model.setLayerVisible (index, PitchModel::pitchKind, s.showNotes);
    model.setLayerVisible (index, PitchModel::midiKind, s.showMidi);
    // A saved number that is not finite would reach the host's buffers: it gives the default.
    const auto safe = [&] (const juce::Identifier& setting, float stored)
    {
        // Only the five floats pass through this check; the bools and strings are applied as read.
        return (float) model.makeRestoredSettingSafe (trackName, setting, stored, s.profile);
    };

    model.setProfile (index, s.profile.toStdString());
    model.setPitchAlgoName (index, s.pitchAlgoName.toStdString(), false);
    model.setNoteStart (index, safe (IDs::NoteStart, s.noteStart), true);
    model.setShowPitchbends (index, s.showPitchbends);
    model.setPlayAudio (index, s.playAudio);
    model.setPlayMidi (index, s.playMidi);
    model.setMidiVol (index, safe (IDs::MidiVol, s.midiVol));
    model.setMidiPan (index, safe (IDs::MidiPan, s.midiPan));
    model.setAudioPlayVol (index, safe (IDs::AudioPlayVol, s.audioPlayVol));
    model.setAudioPlayPan (index, safe (IDs::AudioPlayPan, s.audioPlayPan));

    // The clips were filtered at the new track's first sensitivity when they were stored;
    // when the saved one equals the profile's, setNoteStart sees no change and would leave
    // them so.
    const auto group = model.getGroupName (index);

    for (const auto& key : model.getGroupLayerKeys (group))
    {
        // The window filter and the layerNotesFiltered notification run only for layers where
        // applyThresholdFilter returns true.
        if (model.applyThresholdFilter (key.toStdString()))
        {
            model.applyWindowFilter (key.toStdString());
            model.callListeners (&PitchModel::Listener::layerNotesFiltered, group, key);
        }
    }

    return true;
}

bool writeNotesEdited (const PitchModel& model, juce::OutputStream& out, const juce::String& trackName)
{
    // Exactly one bool is written, whatever the group lookup returns.
    return out.writeBool (model.getGroupBool (findGroup (model, trackName), IDs::NotesEdited));
}

void readNotesEdited (PitchModel& model, juce::InputStream& in, const juce::String& trackName)
{
    CheckedStreamReader reader (in);
    bool edited = false;
    readBool (reader, edited); // stays false when the block ends before it

    // The flag is always set, so a block without it resets an earlier true to false instead of
    // keeping it.
    model.setNotesEdited (findGroup (model, trackName), edited);
}
