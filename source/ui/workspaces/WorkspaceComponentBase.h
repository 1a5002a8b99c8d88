#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "model/SongDataModel.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/ruler/BarTrack.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"
#include "ui/headers/NoteEditorHeader.h"
#include "ui/headers/TrackHeader.h"
#include "ui/workspaces/EditorOverlayComponent.h"
#include "ui/workspaces/ViewScrollbarWithZoom.h"
#include "ui/workspaces/WaveformsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AppSettings;

/** What the workspaces of both modes share: the bar ruler with its "Bars" header, the
    waveform strip, the note editor with its header and piano, the overlay and the two
    zoom scroll bars, bound to each other; their layout; the time range that follows the
    shown audio; and the 16 ms timer that moves every playhead. The derived workspace fills
    the waveform strip and the track headers. Message thread only.
*/
class WorkspaceComponentBase : public juce::Component,
                               public juce::ChangeListener,
                               public ViewModel::Listener,
                               public juce::Timer
{
public:
    ~WorkspaceComponentBase() override;

    NoteEditor* getNoteEditor() noexcept { return &noteEditor; }
    BarTrack& getBarTrack() noexcept { return barTrack; }
    TrackHeader& getBarsHeader() noexcept { return barsHeader; }
    WaveformsView& getWaveformsView() noexcept { return *waveformsView; }
    NoteEditorHeader& getNoteEditorHeader() noexcept { return noteEditorHeader; }
    EditorOverlayComponent& getOverlay() noexcept { return overlay; }
    ViewScrollbarWithZoom& getHorizontalScrollbar() noexcept { return horizontalScrollbar; }
    ViewScrollbarWithZoom& getVerticalScrollbar() noexcept { return verticalScrollbar; }

    /** Keeps the view model's timeline one second longer than the shown audio, shows at
        least 10 s when less than 5 s is visible, and lays the rows out again. */
    void updateTimeRange();

    /** Moves the playheads to the play position when it changed; nothing while the note
        editor is disabled. */
    void timerCallback() override;

    void resized() override;
    void paint (juce::Graphics&) override {}

    /** A waveform row's end moved. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // ViewModel::Listener
    void visibleTimeRangeChanged (juce::Range<double>) override;

    static constexpr int scrollBarSize = 12;
    static constexpr int headerWidth = 120;
    static constexpr int rulerRowHeight = 35;
    static constexpr int trackRowHeight = WaveformsView::rowHeight;
    static constexpr int timerIntervalMs = 16;

protected:
    /** All borrowed from the editor view; the strip is the mode's waveform strip. */
    WorkspaceComponentBase (PlayHeadState& playHeadState, ViewModel& viewModel, PitchModel& pitchModel,
                            SongDataModel& songModel, AppSettings& settings, juce::ApplicationCommandManager& commandManager,
                            juce::UndoManager& undoManager, juce::MidiKeyboardState& keyboardState, bool isAra,
                            std::unique_ptr<WaveformsView> strip);

    /** The play position the timer hands out. */
    virtual double getPlayPosition() const;

    /** The end of the shown audio in song seconds; 0 when none is shown. */
    virtual double getContentEndTime() const = 0;

    /** The track headers in the header column, top to bottom. */
    virtual std::vector<juce::Component*> getTrackHeaders() const = 0;

    /** The latest end of a mode's rows (a map to its row views); 0 when there is none. */
    template <typename RowViews>
    static double latestEndTime (const RowViews& rows)
    {
        double end = 0.0;

        for (const auto& entry : rows)
            end = juce::jmax (end, entry.second->getEndTime());

        return end;
    }

    /** A mode's track headers (a map to its header components), in the map's order. */
    template <typename Headers>
    static std::vector<juce::Component*> headerComponents (const Headers& headers)
    {
        std::vector<juce::Component*> components;

        for (const auto& entry : headers)
            components.push_back (entry.second.get());

        return components;
    }

    PlayHeadState& playHeadState;
    ViewModel& viewModel;
    PitchModel& pitchModel;
    AppSettings& settings;

    // Children, in the order they are built and stacked: the overlay and the scroll bars on top.
    BarTrack barTrack;
    TrackHeader barsHeader { "Bars" };
    std::unique_ptr<WaveformsView> waveformsView;
    NoteEditor noteEditor;
    NoteEditorHeader noteEditorHeader;
    EditorOverlayComponent overlay;
    ViewScrollbarWithZoom horizontalScrollbar;
    ViewScrollbarWithZoom verticalScrollbar;

private:
    void bindNoteEditor();

    double lastPlayPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceComponentBase)
};
