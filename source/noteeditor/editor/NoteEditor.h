#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "model/SongDataModel.h"
#include "noteeditor/editor/EditorCursors.h"
#include "noteeditor/export/MidiFileExporter.h"
#include "noteeditor/piano/NoteRows.h"
#include "noteeditor/progress/ProgressMonitorSite.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "platform/ScopedPopupMenu.h"
#include "plugin/processor/PlayHeadState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AppSettings;
class LambdaTimer;
class NoteLayer;
class PianoVertical;
class ProgressGaugeGuiAttachment;

/** The piano-roll canvas of an editor view: the editing track's spectrogram, pitch
    activations and notes over the view model's time axis and a 792-row note axis, with
    key rows, region bounds and analysis progress gauges.

    Coordinates: x runs over the view model's visible time; y over the visible rows of the
    note axis, which viewRect holds (x and w in hundredths of the total time, y and h in
    rows). Every conversion answers 0 rather than dividing by a zero size.

    Message thread only.
*/
class NoteEditor : public juce::Component,
                   public juce::ApplicationCommandTarget,
                   public PitchModel::Listener,
                   public ViewModel::Listener,
                   public PlayHeadState::Listener,
                   public SongDataModel::Listener,
                   public juce::TooltipClient,
                   public ProgressMonitorSite,
                   public MidiFileExporter
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The registered or shown layers changed. */
        virtual void layersChanged (bool /*hasLayers*/, bool /*hasShownLayers*/) {}

        /** The user pressed the left button in the editor. */
        virtual void trackClicked (const juce::String& /*trackName*/) {}
    };

    using LayerPtr = std::shared_ptr<ViewableLayer>;

    /** What a press does: hand the input to the active note layer, pan, or draw a zoom rectangle. */
    enum MouseMode
    {
        passToLayer = 0,
        pan = 1,
        zoomRectangle = 3
    };

    /** A view the zoom rectangle left, to go back to. */
    struct ZoomHistoryEntry
    {
        juce::Rectangle<double> viewRect;
        juce::Range<double> visibleTime;
    };

    /** Everything is borrowed and must outlive the editor. */
    NoteEditor (PlayHeadState& playHeadState, PitchModel& pitchModel, ViewModel& viewModel, SongDataModel& songModel,
                AppSettings& settings, juce::ApplicationCommandManager& commandManager, juce::UndoManager& undoManager,
                juce::MidiKeyboardState& keyboardState, bool isAra);
    ~NoteEditor() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    // Coordinates, in local pixels
    double xToTime (double x) const;
    double timeToX (double t) const;
    double yToRow (double y) const;
    double rowToY (double row) const;
    double xToViewX (double x) const;

    /** The MIDI note of the row under the point, or -99 off the note axis. */
    int getNoteNumberAt (juce::Point<int> position) const;

    /** Pixel height of one semitone (nine rows). */
    double getSemitoneHeight() const;

    /** Shows this part of the drawing space, held inside it and rounded to whole values;
        the one way the visible note rows change. */
    void setViewRect (juce::Rectangle<double> requested);
    juce::Rectangle<double> getViewRect() const noexcept { return viewRect; }
    double getScaleX() const noexcept { return scaleX; }
    double getScaleY() const noexcept { return scaleY; }

    const std::vector<std::int32_t>& getRowToMidi() const noexcept { return rowToMidi; }
    ViewModel& getViewModel() const noexcept { return viewModel; }
    SongDataModel& getSongModel() const noexcept { return songModel; }
    PitchModel& getPitchModel() const noexcept { return pitchModel; }
    PlayHeadState& getPlayHeadState() const noexcept { return playHead; }
    juce::ApplicationCommandManager& getCommandManager() const noexcept { return commandManager; }

    //==============================================================================
    // Layers
    LayerPtr findLayer (const juce::String& key) const;
    void registerLayer (LayerPtr layer);
    void unregisterLayer (const juce::String& key);

    /** Shows the layer, making it from the pitch model's results first when it does not exist. */
    void showLayer (const juce::String& key);
    void hideLayer (const juce::String& key);

    /** Only note layers (or none) become active. */
    void setActiveLayer (NoteLayer* layer);
    NoteLayer* getActiveLayer() const noexcept { return activeLayer; }

    /** Makes the note layer and the activation layer of one region's result where they are missing. */
    void addResultLayers (const juce::String& key, const PitchModel::ResultsPtr& result, bool showPitchLayer, bool showNoteLayer);
    void addSpectrogramLayer (const juce::String& key, std::shared_ptr<SpectrogramBase> spectrogram, bool show);
    void clearLayers();

    const std::vector<LayerPtr>& getRegisteredLayers() const noexcept { return registeredLayers; }
    const std::vector<LayerPtr>& getShownLayers() const noexcept { return shownLayers; }
    /** Whether some shown layer is an image layer (spectrogram or activations). */
    bool hasSpectrogramLayer() const;

    //==============================================================================
    // The editing track
    void setEditingTrack (const juce::String& name);
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }
    bool isEditingTrackKey (const juce::String& key) const;

    /** The result keys (track "|" source) of the registered layers of a track. */
    juce::StringArray getTrackSourceKeys (const juce::String& trackName) const;

    bool isNoteEditMode() const noexcept { return noteEditMode; }
    bool isVelocityEditMode() const noexcept { return velocityEditMode; }
    void setVelocityEditMode (bool);
    bool isRowShading() const noexcept { return rowShading; }

    /** For the command table: the notes selected in the active layer (0 without one), and
        whether a selection can be edited now (one exists and no drag runs). */
    int getNumSelectedNotes() const noexcept;
    bool canEditSelection() const noexcept;

    /** Makes the first shown note layer of that region or clip (source key) the active one. */
    void activateSourceLayer (const juce::String& sourceKey);

    /** Follows the play position (the workspaces' timer) and spells the piano's names for
        the key signature in force there. Only while visible. */
    void updatePlayhead (double playPosition);

    /** Sounds a MIDI note (0-127) on the keyboard state, releasing the previous one; any other
        value only releases. */
    void previewNote (int midiNote);
    int getPreviewNoteNumber() const noexcept { return previewNoteNumber; }

    /** The piano beside the editor, which it repaints, feeds with the key signature and moves
        the mouse marker of; may be null. */
    void setVerticalPiano (PianoVertical* piano);

    /** Told the zoom factors (time, rows) whenever they change, for the scroll bars' zoom
        sliders, which must not notify back. */
    std::function<void (double scaleX, double scaleY)> onZoomChanged;

    /** Told whether some layer is shown, whenever the shown layers change: the vertical
        scroll bar is usable only then. */
    std::function<void (bool anyLayerShown)> onShownLayersChanged;

    //==============================================================================
    // Navigation
    /** Zooms both axes: time around the view model's zoom anchor, rows around the row under
        the mouse; rows only down to a tenth of the axis, and not at all while no layer shows. */
    void setZoom (double newScaleX, double newScaleY);

    /** Goes back to the view before the last zoom rectangle; nothing when there is none. */
    void restorePreviousZoom();
    const std::vector<ZoomHistoryEntry>& getZoomHistory() const noexcept { return zoomHistory; }

    /** Starts a pan as a press at that point would, for the piano's shift-drag. */
    void beginPan (juce::Point<int> pressPoint);

    /** Shows a menu at the mouse with this editor's look-and-feel; it closes unanswered
        when the editor goes, or when the next one opens. */
    void showContextMenu (juce::PopupMenu menu, std::function<void (int result)> callback);

    int getMouseMode() const noexcept { return mouseMode; }
    bool isZoomRectActive() const noexcept { return zoomRectActive; }
    juce::Rectangle<int> getZoomRect() const noexcept { return zoomRect; }

    //==============================================================================
    // MidiFileExporter
    /** The editing track's notes (the host's loop while it loops, else every region) as a
        Standard MIDI File with the song's tempo and meter. */
    bool exportMidiFile (const juce::File& file) override;
    juce::File getDefaultMidiFile() override;

    /** The analysis gauges shown, by task name. */
    const std::map<juce::String, std::shared_ptr<ProgressGaugeGuiAttachment>>& getProgressGauges() const noexcept { return progressGauges; }

    //==============================================================================
    // Component
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override {}

    /** The note under the mouse with its MIDI number; empty without layers or off the axis. */
    juce::String getTooltip() override;
    juce::String getTooltipAt (juce::Point<int> position) const;

    // ApplicationCommandTarget: the standard edit commands of the active note layer
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    // PitchModel::Listener
    void groupRenamed (const juce::String& oldName, const juce::String& newName) override;
    void layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible) override;
    void layerRemoved (const juce::String& group, const juce::String& source) override;
    void layerColourChanged (const juce::String& group, const juce::String& source, std::int32_t colour) override;
    void layerPlaybackRangeChanged (const juce::String& group, const juce::String& source, double oldStart, double start, double end) override;
    void layerSourceRangeChanged (const juce::String& group, const juce::String& source, double oldStart, double start, double end) override;
    void layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource) override;
    void layerNotesChanged (const juce::String& resultKey, bool showMidi, bool showNotes) override;
    void spectrogramLayerChanged (const juce::String& resultKey, std::shared_ptr<SpectrogramBase>, bool show) override;
    void layerNotesFiltered (const juce::String& group, const juce::String& source) override;
    void groupSettingChanged (const juce::String& group, std::int32_t groupIndex, std::int32_t setting, float value, const juce::String& text) override;
    void modelSettingChanged (std::int32_t setting, float value, const juce::String& text) override;
    void analysisStarted (const juce::String& taskName, const juce::String& group) override;
    void analysisFinished (const juce::String& taskName, const juce::String& group) override;

    // ViewModel::Listener
    void visibleTimeRangeChanged (juce::Range<double>) override;
    void visibleNoteRangeChanged (juce::Range<double>) override;
    void totalTimeRangeChanged (juce::Range<double>) override;

    // PlayHeadState::Listener
    void playStateChanged (bool playing) override;

    // SongDataModel::Listener
    void keySignaturesChanged() override { repaint(); }

    /** The delay after which a newly visible editor builds the layers of tracks that show some. */
    static constexpr int refreshDelayMilliseconds = 300;

private:
    void paintBackground (juce::Graphics&);
    void paintKeyRows (juce::Graphics&, juce::Rectangle<int> clip) const;
    void paintImageLayer (juce::Graphics&, SpectrogramBase&, const juce::String& kind) const;
    void paintRegionBounds (juce::Graphics&, const ViewableLayer&) const;
    void notifyLayersChanged (bool hasLayers);
    void fitNotesIntoView (const NoteLayer&);
    void makeNoteLayer (const juce::String& resultKey, const PitchModel::Results&, juce::uint32 colour, int trackIndex);
    juce::uint32 getNoteColour (const PitchModel::Results&, int trackIndex) const;
    void refreshShownTracks();
    void updateFilledNotes (const juce::String& resultKey);
    void paintZoomRect (juce::Graphics&) const;
    void updateShownLayersState();
    void notifyZoomChanged();
    void repaintPiano();
    void updateCursor (const juce::MouseEvent&);
    juce::Rectangle<int> zoomRectTo (juce::Point<int> position) const;
    void applyZoomRect();
    void showView (juce::Rectangle<double> rect, juce::Range<double> time);
    template <typename Fn> void forEachSourceLayer (const juce::String& group, const juce::String& source, Fn&& fn);
    template <typename Fn> void forEachNoteLayerOf (const juce::String& group, Fn&& fn);

    PlayHeadState& playHead;
    PitchModel& pitchModel;
    ViewModel& viewModel;
    SongDataModel& songModel;
    AppSettings& settings;
    juce::ApplicationCommandManager& commandManager;
    juce::UndoManager& undoManager;
    juce::MidiKeyboardState& keyboardState;
    const bool isAra;

    juce::Rectangle<double> totalRect { 0.0, 0.0, 100.0, (double) NoteRows::numRows };
    juce::Rectangle<double> viewRect { totalRect };
    double scaleX = 1.0;
    double scaleY = 1.0;
    juce::Range<double> visibleTime;
    juce::Rectangle<int> localBounds;
    const int numRows = NoteRows::numRows;
    const std::vector<std::int32_t> rowToMidi;

    juce::String editingTrack;
    std::vector<LayerPtr> registeredLayers;
    std::vector<LayerPtr> shownLayers;
    NoteLayer* activeLayer = nullptr;
    bool rowShading = true;
    bool noteEditMode = true;
    bool velocityEditMode = false;
    int previewNoteNumber = -99;

    PianoVertical* piano = nullptr;

    int mouseMode = passToLayer;
    juce::Point<int> pressPosition;
    juce::ModifierKeys pressModifiers;
    bool panning = false;
    double panStartTime = 0.0;
    juce::Rectangle<double> panStartRect;
    bool zoomRectActive = false;
    bool zoomRectCancelled = false;
    juce::Rectangle<int> zoomRect;
    juce::Point<int> lastMousePosition;
    std::vector<ZoomHistoryEntry> zoomHistory;
    const juce::MouseCursor zoomCursor = EditorCursors::zoomCursor();

    /** What the cached picture of the key rows and image layers shows. */
    struct BackgroundState
    {
        struct ImageLayer
        {
            SpectrogramBase* layer = nullptr;
            const juce::Image* image = nullptr;
            std::int32_t colour = 0;
            double playbackStart = 0.0, playbackEnd = 0.0, sourceStart = 0.0, sourceEnd = 0.0;

            bool operator== (const ImageLayer&) const = default;
        };

        juce::Rectangle<int> size;
        double visibleStart = 0.0;
        double visibleLength = 0.0;
        juce::Range<double> rows;
        bool rowShading = true;
        std::vector<ImageLayer> layers;

        bool operator== (const BackgroundState&) const = default;
    };

    juce::Image background;
    BackgroundState backgroundState, nextBackgroundState;

    std::map<juce::String, std::shared_ptr<ProgressGaugeGuiAttachment>> progressGauges;
    std::unique_ptr<LambdaTimer> refreshTimer;
    bool refreshPending = false;
    juce::ListenerList<Listener> listeners;

    // Last, so that its menu closes first when the editor goes.
    ScopedPopupMenu contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEditor)
};
