/*
 * Test doubles for the pitch model's two outward interfaces. RecordingPitchModelListener turns
 * each model notification into one text line in calls, so a test can compare the whole sequence
 * with an expected list. FakePitchModelController stands in for the controller the model asks for
 * work. It records each analysis request as a text line in requests, and answers region keys and
 * the analyzing flag from public fields that the test sets beforehand. Both classes keep their
 * state only in public members, which tests read and clear directly.
 */
#pragma once

#include "analysis/pitchmodel/PitchModel.h"

#include <string>
#include <vector>

/** Records every pitch model notification as one line, e.g. "layerAdded T a~1.00 0 2". */
class RecordingPitchModelListener : public PitchModel::Listener
{
public:
    /* One entry per notification, in arrival order; a test may clear it between steps to check
       only the new calls. */
    std::vector<std::string> calls;

    /* Carries the whole state of a group in one call, so a single recorded line covers every field
       listed here. */
    void groupUpdated (const juce::String& group, const juce::String& displayName, juce::uint32 colour, bool showSpectrogram,
                       bool showNotes, bool showMidi, const juce::String& algo, const juce::String& profile, bool playAudio,
                       bool playMidi, float midiVol, float midiPan, float audioVol, float audioPan) override;
    void groupRemoved (const juce::String& group) override;
    void groupRenamed (const juce::String& oldName, const juce::String& newName) override;
    void layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible) override;
    void layerAdded (const juce::String& group, const juce::String& source, double start, double end) override;
    void layerRemoved (const juce::String& group, const juce::String& source) override;
    void layerColourChanged (const juce::String& group, const juce::String& source, std::int32_t colour) override;
    void layerPlaybackRangeChanged (const juce::String& group, const juce::String& source, double oldStart, double start, double end) override;
    void layerSourceRangeChanged (const juce::String& group, const juce::String& source, double oldStart, double start, double end) override;
    /* Unlike its neighbours, this hook takes std::string arguments, as the listener interface
       declares it. */
    void layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource) override;
    void layerNotesChanged (const juce::String& layerKey, bool showMidi, bool showNotes) override;
    /* The spectrogram pointer is unnamed, so only the key and the flag can go into the record. */
    void spectrogramLayerChanged (const juce::String& layerKey, std::shared_ptr<SpectrogramBase>, bool show) override;
    void notesEditedChanged (const juce::String& group, bool edited) override;
    void layerNotesFiltered (const juce::String& group, const juce::String& layerKey) override;
    void groupSettingChanged (const juce::String& group, std::int32_t scope, std::int32_t setting, float value, const juce::String& text) override;
    void modelSettingChanged (std::int32_t setting, float value, const juce::String& text) override;
    void profileChanged (const juce::String& group, const PitchProfile*) override;
    void groupColoursChanged() override;
    void playAudioChanged (const juce::String& group, bool) override;
    void playMidiChanged (const juce::String& group, bool) override;
    void midiVolChanged (const juce::String& group, float) override;
    void midiPanChanged (const juce::String& group, float) override;
    void audioPlayVolChanged (const juce::String& group, float) override;
    void audioPlayPanChanged (const juce::String& group, float) override;
    void analysisStarted (const juce::String& taskName, const juce::String& group) override;
    void analysisFinished (const juce::String& taskName, const juce::String& group) override;

private:
    /* Shared by the overrides to append one notification's line to calls, built from the given
       parts. */
    void record (std::initializer_list<juce::String> parts);
};

/** A controller that records what the model asks and serves region keys from a map. */
class FakePitchModelController : public PitchModelDocControllerCallbacks
{
public:
    /* Lines such as "notes <group> <source>"; whole-track requests start with "track", and
       spectrogram requests use "spec". */
    std::vector<std::string> requests;
    /* Keyed by group name; fill it before the model asks. */
    std::map<juce::String, std::vector<juce::String>> regionKeys;
    /* Returned for every group alike, whatever name is passed. */
    bool analyzing = false;

    /* No analysis is run and the request is only recorded, so nothing reports results back to the
       model. */
    void analyzeTrackNotes (const juce::String& group) override { requests.push_back ("track notes " + group.toStdString()); }
    void analyzeRegionNotes (const juce::String& group, const juce::String& source) override
    {
        requests.push_back ("notes " + group.toStdString() + " " + source.toStdString());
    }
    void analyzeTrackSpectrogram (const juce::String& group) override { requests.push_back ("track spec " + group.toStdString()); }
    void analyzeRegionSpectrogram (const juce::String& group, const juce::String& source) override
    {
        requests.push_back ("spec " + group.toStdString() + " " + source.toStdString());
    }
    /* operator[] inserts an empty entry for an unknown group, so such a group yields an empty list
       rather than failing, and the map gains that key. */
    std::vector<juce::String> getRegionKeys (const juce::String& group) override { return regionKeys[group]; }
    bool isAnalyzingNotes (const juce::String&) override { return analyzing; }
};
