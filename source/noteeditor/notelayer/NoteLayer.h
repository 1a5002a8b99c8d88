#pragma once

#include "analysis/algorithm/APitchActivationsToNotes.h"
#include "analysis/notes/NoteClipboard.h"
#include "analysis/notes/SelectedNotes.h"
#include "analysis/pitchmodel/PitchProfile.h"
#include "analysis/pitchmodel/ViewableLayer.h"
#include "noteeditor/notelayer/NoteLabelCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class NoteEditor;
class PitchModelInterface;
class SongDataModel;

/** The note editor's layer of one region's (or captured clip's) notes: draws them as
    rectangles on the note axis, hit-tests them and keeps the selection.

    It does not own the notes: it works on the region's shared NoteEventList, which the
    pitch model, the undo actions and the MIDI player hold too. Note times are source
    times; song time = note time + timeOffset.

    Message thread only. The message thread is the list's only writer, so reading it for
    drawing and hit tests takes no lock.
*/
class NoteLayer : public ViewableLayer
{
public:
    class RemoveNoteEventAction;
    class AddNoteEventAction;
    class MoveNoteEventAction;
    class ChangeNoteEventParam;

    /** All pointers are borrowed and must outlive the layer. */
    NoteLayer (juce::String layerKey, std::int32_t layerColour, std::shared_ptr<APitchActivationsToNotes> decoder,
               NoteEditor* editor, SongDataModel* snapper, PitchModelInterface* clipboardOwner,
               juce::UndoManager* undoManager);
    ~NoteLayer() override;

    //==============================================================================
    /** Stores the colour, darkened when it is very bright, and derives the selection and
        outline colours from it. */
    void setColour (std::int32_t argb) override;

    /** Threshold (1, "NoteStart") or pitch-bend flag (7, "ShowPitchbends") for the decoder;
        true when the stored value changed, so the notes must be decoded again. */
    bool setParameter (std::int32_t kind, float value, std::string text) override;

    void setPlaybackRange (double start, double end) override;
    void setSourceRange (double start, double end) override;
    void playbackRangeChanged (double oldStart, double start, double end) override;
    void sourceRangeChanged (double oldStart, double start, double end) override;

    //==============================================================================
    /** Shows another note list (a new analysis or filtering); the undo history is cleared,
        since its steps refer to the old list. */
    void setNoteList (std::shared_ptr<NoteEventList> list);
    const std::shared_ptr<NoteEventList>& getNoteList() const noexcept { return notes; }

    void setEditable (bool shouldBeEditable) noexcept { editable = shouldBeEditable; }
    bool isEditable() const noexcept { return editable; }

    /** Filled notes while the pitch activations are hidden, outlines while they are shown. */
    void setFilled (bool shouldBeFilled);
    bool isFilled() const noexcept { return filled; }

    void setDecoderParameters (const DecoderParameters& parameters);
    void applyProfile (const PitchProfile& profile);

    /** Takes the result's activation matrices and hands them to the decoder. */
    void setActivations (const AAudioToPitch::OutputResults& result);
    const AAudioToPitch::ActivationMap& getActivations() const noexcept { return activations; }
    const std::shared_ptr<APitchActivationsToNotes>& getDecoder() const noexcept { return decoder; }

    float getTimeOffset() const noexcept { return timeOffset; }
    juce::Colour getColour() const noexcept { return juce::Colour ((juce::uint32) colour); }
    juce::Colour getSelectedColour() const noexcept { return selectedColour; }
    juce::Colour getContrastColour() const noexcept { return contrastColour; }

    //==============================================================================
    void clearSelection();
    void selectNote (NoteEvent* note, bool repaint);
    void deselectNote (NoteEvent* note, bool repaint);
    void selectNotes (const std::vector<NoteEvent*>& toSelect);
    void deselectNotes (const std::vector<NoteEvent*>& toDeselect);
    int getNumSelected() const noexcept { return (int) selectedNotes.size(); }
    bool hasSelection() const noexcept { return ! selectedNotes.empty(); }
    bool isSelected (const NoteEvent* note) const;
    const SelectedNotes& getSelectedNotes() const noexcept { return selectedNotes; }

    /** Selects the note after (before) the given one in start order, or the first note when
        the given one is not in the list; unless extend, the selection is cleared first.
        Nothing happens at the ends of the list. */
    void selectNextNote (const NoteEvent* note, bool extend);
    void selectPreviousNote (const NoteEvent* note, bool extend);

    //==============================================================================
    /** The note under a point of the editor: selected notes first, and among overlapping
        notes the one that starts latest. */
    NoteEvent* getNoteAt (juce::Point<int> position) const;

    /** The notes a rubber band in editor pixels catches, in start order. */
    std::vector<NoteEvent*> getNotesInRectangle (juce::Rectangle<int> area) const;

    /** The rubber band being dragged (in editor pixels), drawn over the notes; empty when none. */
    void setRubberBand (std::optional<juce::Rectangle<int>> area);

    /** Draws the notes inside the visible time; greyed dims a layer that is not being edited. */
    void paint (juce::Graphics& g, bool greyed);

    //==============================================================================
    // Mouse and key gestures. A gesture edits the list live, under its lock, so the player
    // hears it at once; the release replays the change as one named undo transaction.

    enum class DragMode
    {
        none = 0,
        addNote,
        moveNotes,
        adjustStart,
        adjustEnd,
        adjustVelocity
    };

    /** The note editor's mouse events, relayed while this layer is active; true when used. */
    bool mouseDown (const juce::MouseEvent& event);
    bool mouseDrag (const juce::MouseEvent& event);
    bool mouseUp (const juce::MouseEvent& event);

    /** Escape cancels a drag or rubber band (and is reported unused); Delete and Backspace
        delete the selection; shift+ctrl+left/right extend it by a neighbour. */
    bool keyPressed (const juce::KeyPress& press);

    /** What a press on this note (or on empty space) at the event's position would do. */
    DragMode getDragMode (const NoteEvent* note, const juce::MouseEvent& event) const;

    /** The snap mode of the gestures: 0 means no snapping. */
    int getSnapMode() const;

    /** Puts the dragged notes back as they were at the press, or ends the rubber band; the
        rest of the gesture is then ignored up to its release. */
    void cancelGesture();

    /** Sets the track's "NotesEdited" flag when an edit went into the history since the last call. */
    void markNotesEdited();

    /** Sets the note editor's cursor for what a press at this position would do. */
    void updateMouseCursor (const juce::MouseEvent& event);

    bool isDragging() const noexcept { return dragging; }
    DragMode getCurrentDragMode() const noexcept { return dragMode; }
    std::optional<juce::Rectangle<int>> getRubberBand() const noexcept { return rubberBand; }
    juce::Point<float> getMouseDownPosition() const noexcept { return mouseDownPosition; }
    const juce::MouseCursor& getAddNoteCursor() const noexcept { return addNoteCursor; }

    //==============================================================================
    // Edit operations. Each is one undo transaction of its own, and first puts back the
    // notes of a drag that is still running.

    /** Adds a note of the least length at an editor position (snapped when asked) and makes
        it the pressed and only selected note; nothing off the note axis. */
    void addNoteAt (juce::Point<float> position, bool snap);

    /** Adds a copy of the note; the index at which it was filed. */
    int addNote (const NoteEvent& note);
    void removeNote (NoteEvent* note);

    void copySelected();
    void cutSelected();

    /** Pastes the clipboard with its earliest note at this song time; the pasted notes
        become the selection. */
    void pasteNotes (float songTime);
    void deleteSelected();
    void selectAll();
    void quantizeNotes (bool starts, bool durations);

    /** Splits the first selected note where the mouse was last pressed. */
    void splitNote();

    /** Merges the selected notes of each pitch into one. */
    void joinNotes();
    void removeOverlapPerRow();
    void removeOverlapMonophonic();

    /** Undoes (or redoes) one transaction and clears the selection; whether it did. */
    bool undoRedo (bool undo);
    bool hasClipboardNotes() const;

    /** The note editor's menu of edit commands, at the mouse; nothing without a display. */
    void showContextMenu();

    /** The framework's seven standard edit commands, which the note editor hands on. */
    void getAllCommands (juce::Array<juce::CommandID>& commands) const;
    void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result) const;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info);

    /** The context menu's own item. */
    static constexpr int restorePreviousZoomItem = 10;

    /** The stamp of the note list as this layer last took note of it. */
    std::uint32_t seenChangeStamp = 0;

    /** Velocity of notes added with the mouse or the add command. */
    float newNoteVelocity = 0.75f;

private:
    void dragUpdate (const juce::MouseEvent& event);
    void refreshSelection();
    void commitDrag (bool cancel);
    void startDrag();
    void updateRubberBand (const juce::MouseEvent& event);
    void moveLive (NoteEvent& note, float start, float end, int pitch);
    bool isSnapping (const juce::MouseEvent& event) const;
    float leastLengthAt (float songTime, int mode) const;
    bool performAction (juce::UndoableAction* action);
    NoteEvent* performAdd (const NoteEvent& note);
    void beginOperation();
    void nameTransaction (const juce::String& name);
    void sortSelection();
    void removeOverlaps (const std::vector<std::vector<NoteEvent*>>& runs);
    /** What the notes of one paint share, worked out once per paint. */
    struct PaintContext
    {
        juce::Rectangle<int> clip;
        juce::Rectangle<double> visibleRows;
        float strokeWidth = 1.0f;
        bool greyed = false;
        bool velocityMode = false;
        bool pitchBends = false;
        juce::Font labelFont;
    };

    void drawNote (juce::Graphics& g, const NoteEvent& note, bool selected, const PaintContext& context);
    void drawPitchBends (juce::Graphics& g, const NoteEvent& note, juce::Rectangle<float> area, float strokeWidth);
    void repaintEditor();
    void selectNeighbour (const NoteEvent* note, bool extend, int step);
    float timeAt (int x) const;

    NoteEditor* editor;
    SongDataModel* snapper;
    PitchModelInterface* clipboardOwner;
    juce::UndoManager* undoManager;

    float timeOffset = 0.0f;
    bool editable = false;
    SelectedNotes selectedNotes;
    bool filled = true;
    juce::Colour selectedColour, contrastColour;
    std::optional<juce::Rectangle<int>> rubberBand;
    std::shared_ptr<NoteEventList> notes;
    AAudioToPitch::ActivationMap activations;
    std::shared_ptr<APitchActivationsToNotes> decoder;
    NoteLabelCache labelCache;

    // Gesture state
    float minimumLength = 0.05f;
    DragMode dragMode = DragMode::none;
    NoteEvent* pressedNote = nullptr;
    int pressModifiers = 0;
    juce::Point<float> mouseDownPosition;
    NoteClipboard dragSnapshot;
    int anchorIndex = -1;
    bool pressedWasSelected = false;
    bool dragging = false;
    bool gestureCancelled = false;   // after Escape the gesture is ignored up to its release
    int lastPitchDifference = 0;     // kept while the pointer is off the note axis
    float addedNoteEnd = 0.0f;       // the end a drawn note had when it was added
    bool editRecorded = false;       // an edit went into the history since the last markNotesEdited
    juce::MouseCursor addNoteCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteLayer)
};
