/*
 * Each pitch model notification becomes one line in calls: its name, then its arguments joined by
 * single spaces. Tests compare the sequence of notifications as plain strings. Booleans show as 1
 * or 0, numbers with six significant digits, and colours in hex, so the expected lines can be
 * written by hand.
 */
#include "support/analysis/RecordingPitchModelListener.h"

#include <iomanip>
#include <sstream>

namespace
{
// Booleans print as 1 or 0 rather than true or false.
juce::String text (bool b) { return b ? "1" : "0"; }
// float arguments also come here, because float to double is a promotion, which ranks above the
// conversion to bool. Six significant digits hide float noise: 0.1f widens to 0.100000001490116
// and prints as 0.1, and 1.0 prints as 1.
juce::String text (double v)
{
    std::ostringstream out;
    out << std::setprecision (6) << v;
    return out.str();
}
} // namespace

void RecordingPitchModelListener::record (std::initializer_list<juce::String> parts)
{
    // The parts are joined with single spaces and are not quoted. The line is stored as
    // std::string, which is the form takeCalls returns.
    calls.push_back (juce::StringArray (parts).joinIntoString (" ").toStdString());
}

void RecordingPitchModelListener::groupUpdated (const juce::String& group, const juce::String& displayName, juce::uint32 colour,
                                                bool showSpectrogram, bool showNotes, bool showMidi, const juce::String& algo,
                                                const juce::String& profile, bool playAudio, bool playMidi, float midiVol,
                                                float midiPan, float audioVol, float audioPan)
{
    // The uint32 colour goes through int to be printed as hex. All fourteen arguments are kept in
    // their parameter order.
    record ({ "groupUpdated", group, displayName, juce::String::toHexString ((int) colour), text (showSpectrogram), text (showNotes),
              text (showMidi), algo, profile, text (playAudio), text (playMidi), text (midiVol), text (midiPan),
              text (audioVol), text (audioPan) });
}

void RecordingPitchModelListener::groupRemoved (const juce::String& group) { record ({ "groupRemoved", group }); }
void RecordingPitchModelListener::groupRenamed (const juce::String& o, const juce::String& n) { record ({ "groupRenamed", o, n }); }

void RecordingPitchModelListener::layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible)
{
    // The layer kind is printed as its decimal number.
    record ({ "layerVisibilityChanged", group, juce::String (kind), text (visible) });
}

void RecordingPitchModelListener::layerAdded (const juce::String& group, const juce::String& source, double start, double end)
{
    record ({ "layerAdded", group, source, text (start), text (end) });
}

void RecordingPitchModelListener::layerRemoved (const juce::String& group, const juce::String& source)
{
    record ({ "layerRemoved", group, source });
}

void RecordingPitchModelListener::layerColourChanged (const juce::String& group, const juce::String& source, std::int32_t colour)
{
    // Layer colours are printed in hex, the same as group colours.
    record ({ "layerColourChanged", group, source, juce::String::toHexString (colour) });
}

void RecordingPitchModelListener::layerPlaybackRangeChanged (const juce::String& group, const juce::String& source,
                                                             double oldStart, double start, double end)
{
    record ({ "layerPlaybackRangeChanged", group, source, text (oldStart), text (start), text (end) });
}

void RecordingPitchModelListener::layerSourceRangeChanged (const juce::String& group, const juce::String& source,
                                                           double oldStart, double start, double end)
{
    record ({ "layerSourceRangeChanged", group, source, text (oldStart), text (start), text (end) });
}

void RecordingPitchModelListener::layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    // This notification takes std::string arguments, so they are converted before joining.
    record ({ "layerRenamed", juce::String (group), juce::String (oldSource), juce::String (newSource) });
}

void RecordingPitchModelListener::layerNotesChanged (const juce::String& key, bool showMidi, bool showNotes)
{
    record ({ "layerNotesChanged", key, text (showMidi), text (showNotes) });
}

void RecordingPitchModelListener::spectrogramLayerChanged (const juce::String& key, std::shared_ptr<SpectrogramBase>, bool show)
{
    // Only the key and the flag are recorded. The spectrogram pointer is ignored.
    record ({ "spectrogramLayerChanged", key, text (show) });
}

void RecordingPitchModelListener::notesEditedChanged (const juce::String& group, bool edited)
{
    record ({ "notesEditedChanged", group, text (edited) });
}

void RecordingPitchModelListener::layerNotesFiltered (const juce::String& group, const juce::String& key)
{
    record ({ "layerNotesFiltered", group, key });
}

void RecordingPitchModelListener::groupSettingChanged (const juce::String& group, std::int32_t scope, std::int32_t setting,
                                                       float value, const juce::String& t)
{
    record ({ "groupSettingChanged", group, juce::String (scope), juce::String (setting), text (value), t });
}

void RecordingPitchModelListener::modelSettingChanged (std::int32_t setting, float value, const juce::String& t)
{
    record ({ "modelSettingChanged", juce::String (setting), text (value), t });
}

void RecordingPitchModelListener::profileChanged (const juce::String& group, const PitchProfile* profile)
{
    // A null profile is recorded as the word "null"; otherwise the profile's model name is
    // recorded.
    record ({ "profileChanged", group, profile != nullptr ? juce::String (profile->modelName) : juce::String ("null") });
}

// A notification with no arguments becomes its name alone.
void RecordingPitchModelListener::groupColoursChanged() { record ({ "groupColoursChanged" }); }
void RecordingPitchModelListener::playAudioChanged (const juce::String& g, bool b) { record ({ "playAudioChanged", g, text (b) }); }
void RecordingPitchModelListener::playMidiChanged (const juce::String& g, bool b) { record ({ "playMidiChanged", g, text (b) }); }
void RecordingPitchModelListener::midiVolChanged (const juce::String& g, float v) { record ({ "midiVolChanged", g, text (v) }); }
void RecordingPitchModelListener::midiPanChanged (const juce::String& g, float v) { record ({ "midiPanChanged", g, text (v) }); }
void RecordingPitchModelListener::audioPlayVolChanged (const juce::String& g, float v) { record ({ "audioPlayVolChanged", g, text (v) }); }
void RecordingPitchModelListener::audioPlayPanChanged (const juce::String& g, float v) { record ({ "audioPlayPanChanged", g, text (v) }); }
// Records the first argument and then the group, in the order they are received.
void RecordingPitchModelListener::analysisStarted (const juce::String& t, const juce::String& g) { record ({ "analysisStarted", t, g }); }
void RecordingPitchModelListener::analysisFinished (const juce::String& t, const juce::String& g) { record ({ "analysisFinished", t, g }); }
