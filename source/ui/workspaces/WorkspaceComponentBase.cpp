/*
 * Builds the children that both workspaces share, wires the note editor's zoom to the scroll bars'
 * sliders, and lays everything out. The constructor adds the children, binds the editor, and
 * copies the editor's rows into the view model. It starts listening to the view model last.
 * Derived constructors start the timer. On each tick the timer pushes a changed play position to
 * the overlay, the ruler marker and the editor. updateTimeRange and resized ask the derived class,
 * through getContentEndTime and getTrackHeaders, for its rows' end and its headers.
 */
#include "ui/workspaces/WorkspaceComponentBase.h"

#include "noteeditor/piano/NoteRows.h"
#include "noteeditor/piano/PianoVertical.h"

// The workspace takes ownership of the strip.
WorkspaceComponentBase::WorkspaceComponentBase (PlayHeadState& playHead, ViewModel& model, PitchModel& pitches,
                                                SongDataModel& songModel, AppSettings& settingsToUse,
                                                juce::ApplicationCommandManager& commandManager, juce::UndoManager& undoManager,
                                                juce::MidiKeyboardState& keyboardState, bool isAra,
                                                std::unique_ptr<WaveformsView> strip)
    : playHeadState (playHead),
      viewModel (model),
      pitchModel (pitches),
      settings (settingsToUse),
      barTrack (playHead, model, songModel, isAra),
      waveformsView (std::move (strip)),
      noteEditor (playHead, pitches, model, songModel, settingsToUse, commandManager, undoManager, keyboardState, isAra),
      noteEditorHeader (noteEditor, pitches, settingsToUse, std::make_unique<PianoVertical> (noteEditor, pitches, keyboardState)),
      overlay (playHead, model, songModel, barTrack),
      horizontalScrollbar (model, false, 0.1),
      verticalScrollbar (model, true, 0.1)
{
    // Children added later are stacked in front, so the overlay and the scroll bars lie above the
    // editor.
    for (auto* child : std::initializer_list<juce::Component*> { &barTrack, &barsHeader, waveformsView.get(), &noteEditor,
                                                                 &noteEditorHeader, &overlay, &horizontalScrollbar,
                                                                 &verticalScrollbar })
        addAndMakeVisible (child);

    horizontalScrollbar.getZoomSlider().setTooltip ("Zoom time in/out");
    verticalScrollbar.getZoomSlider().setTooltip ("Zoom notes in/out");

    // This needs the header and both sliders, which exist only once the initialiser list has run.
    bindNoteEditor();

    // The editor's view rectangle, in rows, gives the visible note range: its top to its bottom.
    const auto rows = noteEditor.getViewRect();
    const juce::Range<double> visibleRows { rows.getY(), rows.getBottom() };

    // Values are written only when they differ from the model's.
    if (viewModel.getNoteSpan() != (double) NoteRows::numRows)
        viewModel.setNoteSpan (NoteRows::numRows);

    if (viewModel.getVisibleNoteRange() != visibleRows)
        viewModel.setVisibleNoteRange (visibleRows);

    // Added after the writes above, so none of them calls back into this component.
    viewModel.addListener (this);
}

WorkspaceComponentBase::~WorkspaceComponentBase()
{
    stopTimer();
    // The sliders are members declared after the editor and are destroyed before it, so the
    // editor's callbacks that reach them are cleared first.
    noteEditor.onZoomChanged = nullptr;
    noteEditor.onShownLayersChanged = nullptr;
    verticalScrollbar.getZoomSlider().onValueChange = nullptr;
    // The piano goes with its header, before the editor.
    noteEditor.setVerticalPiano (nullptr);
    viewModel.removeListener (this);
}

void WorkspaceComponentBase::bindNoteEditor()
{
    // The header was built with a PianoVertical; the cast yields null for any other kind of piano.
    noteEditor.setVerticalPiano (dynamic_cast<PianoVertical*> (&noteEditorHeader.getPiano()));

    auto& timeZoom = horizontalScrollbar.getZoomSlider();
    auto& rowZoom = verticalScrollbar.getZoomSlider();

    // The editor owns the zoom; the sliders only show it, so they must not notify back.
    noteEditor.onZoomChanged = [&timeZoom, &rowZoom] (double scaleX, double scaleY)
    {
        timeZoom.setValue (scaleX, juce::dontSendNotification);
        rowZoom.setValue (scaleY, juce::dontSendNotification);
    };
    // Moving the row zoom slider keeps the editor's time scale.
    rowZoom.onValueChange = [this, &rowZoom] { noteEditor.setZoom (noteEditor.getScaleX(), rowZoom.getValue()); };
    noteEditor.onShownLayersChanged = [this] (bool anyLayerShown) { verticalScrollbar.setEnabled (anyLayerShown); };

    // Called once so that the sliders and the vertical scroll bar match the editor's state from
    // the start.
    noteEditor.onZoomChanged (noteEditor.getScaleX(), noteEditor.getScaleY());
    noteEditor.onShownLayersChanged (! noteEditor.getShownLayers().empty());

    // Wheel events over the ruler and over the strip are passed on to the editor.
    barTrack.wheelTarget = &noteEditor;
    waveformsView->setNoteEditor (&noteEditor);
}

double WorkspaceComponentBase::getPlayPosition() const
{
    return playHeadState.getPlayPosition();
}

void WorkspaceComponentBase::timerCallback()
{
    // lastPlayPosition is left unchanged here, so the first tick after the editor is enabled again
    // moves the playheads.
    if (! noteEditor.isEnabled())
        return;

    const auto position = getPlayPosition();

    // Exact comparison: while the position holds still, the playheads are not touched.
    if (position == lastPlayPosition)
        return;

    lastPlayPosition = position;
    overlay.setPlayheadTime (position);
    barTrack.playheadMarker.setPlayheadTime (position);
    noteEditor.updatePlayhead (position);
}

void WorkspaceComponentBase::updateTimeRange()
{
    // A negative end counts as 0. For example, an end of 12.5 s gives a total range of 0 to 13.5
    // s, and a visible length of 3 s is widened to 0 to 10 s.
    const auto end = juce::jmax (getContentEndTime(), 0.0);
    viewModel.setTotalTimeRange ({ 0.0, end + 1.0 });

    if (viewModel.getVisibleTimeRange().getLength() < 5.0)
        viewModel.setVisibleTimeRange ({ 0.0, 10.0 });

    // The strip's height depends on how many rows it holds.
    resized();
}

void WorkspaceComponentBase::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateTimeRange();
}

void WorkspaceComponentBase::visibleTimeRangeChanged (juce::Range<double>)
{
    resized();
    repaint();
}

void WorkspaceComponentBase::resized()
{
    // Every take is clamped by the rectangle, so a tiny workspace gets empty rows, never negative ones.
    auto area = getLocalBounds();
    // For example, at 800 by 600 the bottom 12 pixels take the time scroll bar, the right 12
    // pixels of the remaining 588 take the row scroll bar, the left 120 take the headers, and 668
    // by 588 is left for content.
    const auto scrollRow = area.removeFromBottom (scrollBarSize);
    const auto scrollColumn = area.removeFromRight (scrollBarSize);
    auto headerColumn = area.removeFromLeft (headerWidth);
    auto content = area;

    horizontalScrollbar.setBounds (content.getX(), scrollRow.getY(), content.getWidth(), scrollRow.getHeight());
    overlay.setBounds (content);

    barsHeader.setBounds (headerColumn.removeFromTop (rulerRowHeight));
    barTrack.setBounds (content.removeFromTop (rulerRowHeight));

    auto trackHeaderColumn = headerColumn;

    for (auto* header : getTrackHeaders())
    {
        header->setBounds (trackHeaderColumn.removeFromTop (trackRowHeight));
        header->resized();
    }

    // A strip with no rows is still one row high, so its empty hint has room. With one row in 553
    // pixels of content it is 80 pixels high, and the editor gets the remaining 473.
    const auto numRows = juce::jmax (waveformsView->getNumChildComponents(), 1);
    const auto waveformHeight = juce::jmin (numRows * trackRowHeight, content.getHeight());
    waveformsView->setBounds (content.removeFromTop (waveformHeight));
    waveformsView->layoutRows();
    // The header column skips the strip's height, so the note editor's header lines up with the
    // editor.
    headerColumn.removeFromTop (waveformHeight);

    noteEditorHeader.setBounds (headerColumn);
    noteEditor.setBounds (content);
    // The row scroll bar starts at the top of the note editor, below the ruler and the strip.
    verticalScrollbar.setBounds (scrollColumn.withTop (content.getY()));
}
