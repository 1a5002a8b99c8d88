#pragma once

#include "analysis/pitchmodel/LayerMap.h"
#include "analysis/algorithm/OVF_PitchProcessor.h"
#include "analysis/pitchmodel/OrderedListenerList.h"
#include "analysis/pitchmodel/PitchModelDocControllerCallbacks.h"
#include "analysis/pitchmodel/PitchModelInterface.h"
#include "analysis/pitchmodel/PitchProfile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

/** The document model of the detected pitch data: one pitch group per track with its
    settings in a shared "PitchViewer" tree, the analysis results and spectrograms of
    every region or clip in a layer map, the algorithm profiles, a colour per group and
    the note clipboard.

    Every operation runs on the message thread and notifies the listeners synchronously.
*/
class PitchModel : public PitchModelInterface
{
public:
    /** Layer kinds, matching the kind words of view-layer keys. */
    enum LayerKind : std::int32_t
    {
        spectrogramKind = 0,
        pitchKind = 1,
        midiKind = 2,
        onsetKind = 3
    };

    /** Settings carried by groupSettingChanged and modelSettingChanged. */
    enum Setting : std::int32_t
    {
        noteStartSetting = 1,
        profileSetting = 6,
        pitchbendsOrEditModeSetting = 7
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void unusedNotification (const juce::String&) {}
        virtual void groupUpdated (const juce::String& /*group*/, const juce::String& /*stemDisplayName*/, juce::uint32 /*colour*/,
                                   bool /*showSpectrogram*/, bool /*showNotes*/, bool /*showMidi*/,
                                   const juce::String& /*pitchAlgoName*/, const juce::String& /*profile*/,
                                   bool /*playAudio*/, bool /*playMidi*/, float /*midiVol*/, float /*midiPan*/,
                                   float /*audioPlayVol*/, float /*audioPlayPan*/) {}
        virtual void groupRemoved (const juce::String& /*group*/) {}
        virtual void groupRenamed (const juce::String& /*oldName*/, const juce::String& /*newName*/) {}
        virtual void layerVisibilityChanged (const juce::String& /*group*/, std::int32_t /*kind*/, bool /*visible*/) {}
        virtual void layerAdded (const juce::String& /*group*/, const juce::String& /*source*/, double /*playbackStart*/, double /*playbackEnd*/) {}
        virtual void layerRemoved (const juce::String& /*group*/, const juce::String& /*source*/) {}
        virtual void layerColourChanged (const juce::String& /*group*/, const juce::String& /*source*/, std::int32_t /*colour*/) {}
        virtual void layerPlaybackRangeChanged (const juce::String& /*group*/, const juce::String& /*source*/, double /*oldStart*/, double /*start*/, double /*end*/) {}
        virtual void layerSourceRangeChanged (const juce::String& /*group*/, const juce::String& /*source*/, double /*oldStart*/, double /*start*/, double /*end*/) {}
        virtual void layerRenamed (const std::string& /*group*/, const std::string& /*oldSource*/, const std::string& /*newSource*/) {}
        virtual void layerNotesChanged (const juce::String& /*layerKey*/, bool /*showMidi*/, bool /*showNotes*/) {}
        virtual void spectrogramLayerChanged (const juce::String& /*layerKey*/, std::shared_ptr<SpectrogramBase>, bool /*showSpectrogram*/) {}
        virtual void notesEditedChanged (const juce::String& /*group*/, bool /*edited*/) {}
        virtual void layerNotesFiltered (const juce::String& /*group*/, const juce::String& /*layerKey*/) {}
        virtual void groupSettingChanged (const juce::String& /*group*/, std::int32_t /*scope*/, std::int32_t /*setting*/, float /*value*/, const juce::String& /*text*/) {}
        virtual void modelSettingChanged (std::int32_t /*setting*/, float /*value*/, const juce::String& /*text*/) {}
        virtual void profileChanged (const juce::String& /*group*/, const PitchProfile*) {}
        virtual void groupColoursChanged() {}
        virtual void playAudioChanged (const juce::String& /*group*/, bool) {}
        virtual void playMidiChanged (const juce::String& /*group*/, bool) {}
        virtual void midiVolChanged (const juce::String& /*group*/, float) {}
        virtual void midiPanChanged (const juce::String& /*group*/, float) {}
        virtual void audioPlayVolChanged (const juce::String& /*group*/, float) {}
        virtual void audioPlayPanChanged (const juce::String& /*group*/, float) {}
        virtual void analysisStarted (const juce::String& /*taskName*/, const juce::String& /*group*/) {}
        virtual void analysisFinished (const juce::String& /*taskName*/, const juce::String& /*group*/) {}
    };

    using Results = AAudioToPitch::OutputResults;
    using ResultsPtr = std::shared_ptr<Results>;

    /** Works on the group tree its owner made and keeps; no controller is set yet. */
    explicit PitchModel (juce::ValueTree groupTree);
    ~PitchModel() override;

    //==============================================================================
    // Listeners
    void addListener (Listener*);
    void removeListener (Listener*);
    void callListeners (void (Listener::*callback) (const juce::String&, const juce::String&),
                        const juce::String& first, const juce::String& second);
    void notifyAnalysisStarted (const juce::String& taskName, const juce::String& group);
    void notifyAnalysisFinished (const juce::String& taskName, const juce::String& group);
    void notifyGroupColoursChanged();
    void notifyLayerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource);
    void notifyGroupSettingChanged (const juce::String& group, std::int32_t setting, float value, const juce::String& text);
    void notifyModelSettingChanged (float value, const juce::String& text);

    //==============================================================================
    // Groups
    juce::ValueTree& getGroupTree() noexcept { return groups; }
    int getNumGroups() const { return groups.getNumChildren(); }

    /** Cuts the key at its first "|" (in place) and finds the group of that name; -1 if none. */
    int findGroupIndex (juce::String& key) const;

    bool getGroupBool (int index, const juce::Identifier&) const;
    juce::String getGroupString (int index, const juce::Identifier&) const;
    float getGroupFloat (int index, const juce::Identifier&) const;
    juce::String getGroupName (int index) const;
    bool getShowSpectrogram (int index) const;
    bool getShowNotes (int index) const;
    bool getShowMidi (int index) const;
    bool isLayerVisible (int index, std::int32_t kind) const;
    bool anyGroupShowsLayers() const;
    bool getMidiEditMode() const;
    const PitchProfile* getProfile (std::string name) const;
    juce::uint32 getGroupColour (int index) const;

    static juce::String stripKeySeparator (const juce::String&);
    static std::string stripKeySeparatorStd (const std::string&);
    static void splitGroupKey (const juce::String& key, juce::String& group, juce::String& source);

    void addGroup (const juce::String& name, const juce::String& stemDisplayName, juce::uint32 colour);
    void removeGroup (const juce::String& name);
    void renameGroup (int index, std::string newName);
    void restoreFromTree (const juce::ValueTree& saved);
    void setAlgorithmName (const std::string& name) { algorithmName = name; }
    const std::string& getAlgorithmName() const noexcept { return algorithmName; }

    void setGroupString (int index, const juce::Identifier&, const juce::String&);
    void setGroupBool (int index, const juce::Identifier&, bool);
    void setGroupFloat (int index, const juce::Identifier&, float);

    void setPlayAudio (int index, bool);
    void setPlayMidi (int index, bool);
    void setAudioPlayVol (int index, float);
    void setAudioPlayPan (int index, float);
    void setMidiVol (int index, float);
    void setMidiPan (int index, float);
    void setNotesEdited (int index, bool);
    void setShowPitchbends (int index, bool);
    void setNoteStart (int index, float threshold, bool refilter);
    void setProfile (int index, const std::string& name);
    void setPitchAlgoName (int index, const std::string& name, bool reanalyse);
    void setLayerVisible (int index, std::int32_t kind, bool visible);

    /** A numeric track setting read back from a saved state or an archive, made safe to
        play: a value that is not finite gives the setting's default (for NoteStart the
        sensitivity of the group's profile, 1 for a gain, 0 for a pan) and one log line;
        any other is clamped to the range the setters use (NoteStart 0 to 1, the gains 0
        to 2, the pans -1 to 1).
    */
    double makeRestoredSettingSafe (const juce::String& group, const juce::Identifier& setting, double stored,
                                    const juce::String& profile) const;

    void setGroupColour (const juce::String& name, juce::uint32 colour);

    /** Drops the track's note results, clears its "NotesEdited" and asks for a new analysis.
        Only this clears the flag: a stored result (another clip's analysis, a split region's
        copy, a saved project's notes) leaves the track's other edited notes as they are. */
    void reanalyseGroup (const juce::String& group);

    /** How often the group was re-analysed: a note analysis queued at an older count
        answers a request that a later one replaced. */
    int getReanalysisCount (const juce::String& group) const;

    /** Whether a note analysis queued with this model at this re-analysis count still
        answers the group's request: the group keeps that model and was not re-analysed
        since. A stale one's results must not be stored. */
    bool isCurrentNoteRequest (const juce::String& group, const std::string& algorithm, int reanalysisCount) const;

    // Clipboard
    NoteClipboard& getNoteClipboard() override { return noteClipboard; }
    void clearNoteClipboard() override;
    void setNoteClipboard (const std::vector<NoteEvent*>& notes) override;

    //==============================================================================
    // Layers and analysis requests
    void setCallbacks (PitchModelDocControllerCallbacks* controller) noexcept { callbacks = controller; }
    LayerMap& getLayerMap() noexcept { return layers; }

    /** The note models' framing, shared with the note editor's layers; lives as long as the model. */
    std::shared_ptr<OVF_PitchProcessor> getNoteProcessor() const noexcept { return noteProcessor; }

    static juce::String kindWord (std::int32_t kind);
    static bool isLayerKind (const juce::String& word);
    static juce::StringArray splitLayerKey (const juce::String& key);
    static std::shared_ptr<NoteEventList> copyNoteList (const std::shared_ptr<NoteEventList>& source);

    ResultsPtr getLayer (const juce::String& layerKey) const;
    std::shared_ptr<SpectrogramBase> getSpectrogramLayer (const juce::String& group, const juce::String& source) const;
    std::vector<juce::String> getGroupLayerKeys (const juce::String& group) const;
    bool isAnalyzingNotes (const juce::String& group) const;

    void storeNoteLayer (const LayerKey&, ResultsPtr);
    void storeSpectrogramLayer (const LayerKey&, std::shared_ptr<SpectrogramBase>);
    void storeSpectrogramLayerByKey (const juce::String& layerKey, std::shared_ptr<SpectrogramBase>);
    void replaceLayerNotes (const juce::String& layerKey, std::shared_ptr<NoteEventList>);

    void updateRegion (const juce::String& group, const juce::String& source,
                       double playbackStart, double playbackEnd, double sourceStart, double sourceEnd);
    void removeLayer (const juce::String& group, const juce::String& source);
    void setLayerPlaybackRange (const juce::String& group, const juce::String& source, double oldStart, double start, double end);
    void setLayerSourceRange (const juce::String& group, const juce::String& source, double oldStart, double start, double end);
    void setLayerColour (const juce::String& group, const juce::String& source, std::int32_t colour);
    void renameLayer (const std::string& group, const std::string& oldSource, const std::string& newSource);

    void requestMissingNoteLayers (const juce::String& group);
    void requestMissingSpectrograms (const juce::String& group);

    ResultsPtr findReusableNoteLayer (const juce::String& layerKey) const;

    //==============================================================================
    // Note filters
    static bool filterByWindow (Results*);
    static bool filterByThreshold (Results*, float threshold);
    void applyWindowFilter (const std::string& layerKey);
    bool applyThresholdFilter (const std::string& layerKey);

    /** Per-layer-key state the editor keeps; the model only empties it and resets entries. */
    using KeyedStateMap = std::map<juce::String, std::pair<double, std::int32_t>>;
    KeyedStateMap& getKeyedState() noexcept { return keyedState; }

private:
    bool isValidIndex (int index) const { return index >= 0 && index < groups.getNumChildren(); }
    juce::ValueTree getGroup (int index) const { return groups.getChild (index); }
    void sendGroupUpdated (int index, float audioPlayVol, float audioPlayPan);

    /** Clamps a gain or pan (NaN to the lower bound), stores it and notifies when it changed. */
    void setMixSetting (int index, const juce::Identifier&, float value, void (Listener::*callback) (const juce::String&, float));

    template <typename Callback>
    void notify (Callback&& callback) { listeners.call (std::forward<Callback> (callback)); }

    juce::ValueTree groups;
    PitchProfileMap profiles;
    OrderedListenerList<Listener> listeners;
    std::string algorithmName { "general" };
    NoteClipboard noteClipboard;
    LayerMap layers;
    std::shared_ptr<OVF_PitchProcessor> noteProcessor = std::make_shared<OVF_PitchProcessor>();
    std::map<juce::String, juce::uint32> groupColours;
    PitchModelDocControllerCallbacks* callbacks = nullptr;
    KeyedStateMap keyedState;
    std::map<juce::String, int> reanalysisCounts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchModel)
};
