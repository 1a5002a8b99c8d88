/*
 * A track row owns its ClipView painters in a vector whose order is the painting order, so later
 * clips cover earlier ones and win hit tests. Selection lives in the painters and changes through
 * mouse clicks; deletion goes through the pitch model, whose layerRemoved callback is what
 * actually removes a painter and recomputes the row's end. The clips' extents are in song seconds
 * and are mapped to pixels by TimelineBlocks, shifted to the ViewModel's visible range.
 */
#include "ui/timeline/TrackView.h"

#include "ui/timeline/TimelineBlocks.h"

#include <algorithm>

TrackView::TrackView (const juce::String& name, ViewModel& model, PitchModel& pitches, juce::Colour trackColour)
    : trackName (name), viewModel (model), pitchModel (pitches), colour (trackColour)
{
    // The vector is still empty here, so the end time starts at 0 until clips are added and
    // updateEndTime is called.
    endTime = computeEndTime();
    sendChangeMessage();
    viewModel.addListener (this);
    pitchModel.addListener (this);
}

TrackView::~TrackView()
{
    pitchModel.removeListener (this);
    viewModel.removeListener (this);
    clipViews.clear();
}

double TrackView::computeEndTime() const
{
    double end = 0.0;

    for (const auto& clip : clipViews)
        end = std::max (end, clip->getEnd());

    return end;
}

void TrackView::setColour (juce::Colour newColour)
{
    colour = newColour;
    bool changed = false;

    // setColour is called before the || so that short-circuiting never skips a clip; the row
    // repaints once if any clip reported a change.
    for (auto& clipView : clipViews)
        changed = clipView->setColour (newColour) || changed;

    if (changed)
        repaint();
}

void TrackView::updateEndTime()
{
    endTime = computeEndTime();
    sendChangeMessage();
}

void TrackView::addClipView (std::unique_ptr<ClipView> clipView)
{
    // Duplicate source keys are caught only in debug builds; release builds append the painter
    // anyway.
    jassert (clipView != nullptr && ! hasClipView (clipView->getSourceKey()));
    clipViews.push_back (std::move (clipView));
}

bool TrackView::hasClipView (const juce::String& sourceKey) const
{
    return std::any_of (clipViews.begin(), clipViews.end(),
                        [&sourceKey] (const auto& clip) { return clip->getSourceKey() == sourceKey; });
}

juce::Rectangle<int> TrackView::getClipArea (const ClipView& clipView) const
{
    return TimelineBlocks::getArea (clipView.getStart(), clipView.getEnd(), getWidth(), getHeight(), viewModel.visibleLength);
}

void TrackView::paint (juce::Graphics& g)
{
    TimelineBlocks::paintShifted (g, getWidth(), viewModel, [this, &g]
    {
        for (const auto& clip : clipViews)
        {
            const auto area = getClipArea (*clip);

            if (! area.isEmpty())
                clip->paint (g, area);
        }
    });
}

//==============================================================================
ClipView* TrackView::findClipAt (double time) const
{
    // The last one wins where clips overlap: it is painted on top.
    for (auto it = clipViews.rbegin(); it != clipViews.rend(); ++it)
        if ((*it)->getStart() <= time && time < (*it)->getEnd())
            return it->get();

    return nullptr;
}

void TrackView::select (ClipView& clipView)
{
    // Repaints only when the selection actually changed.
    if (clipView.setSelected (true))
        repaint();
}

void TrackView::deselectAll()
{
    for (const auto& clip : clipViews)
        if (clip->setSelected (false))
            repaint();
}

void TrackView::mouseMove (const juce::MouseEvent& event)
{
    panDrag.mouseMove (event);
}

void TrackView::mouseDown (const juce::MouseEvent& event)
{
    // A disabled row neither pans nor selects.
    if (! isEnabled())
        return;

    panDrag.mouseDown (event);

    // Once the pan helper owns the gesture, the click must not also change the selection.
    if (panDrag.isDragging())
        return;

    auto* hit = findClipAt (TimelineBlocks::timeAtX (event.x, getWidth(), viewModel));

    if (event.mods.isLeftButtonDown())
    {
        // A plain left click, or one on empty space, clears the selection first; a shift-click on
        // a clip adds that clip to it.
        if (hit == nullptr || ! event.mods.isShiftDown())
            deselectAll();

        if (hit != nullptr)
            select (*hit);
    }
    else if (event.mods.isRightButtonDown() && hit != nullptr)
    {
        // A right click adds the clip under the cursor to the current selection, so the menu's
        // delete also covers the clips already selected.
        select (*hit);
        showClipMenu();
    }
}

void TrackView::mouseDrag (const juce::MouseEvent& event)
{
    panDrag.mouseDrag (event);
}

void TrackView::mouseUp (const juce::MouseEvent& event)
{
    panDrag.mouseUp (event);
}

void TrackView::showClipMenu()
{
    // Without a display the framework cannot place a menu; a hidden row offers none.
    if (! isShowing() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // The title is added disabled, so it labels the menu and cannot be chosen.
    menu.addItem (clipMenuTitleItem, "Clip Menu", false);
    menu.addItem (deleteClipsItem, "Delete Clip(s)");
    clipMenu.show (std::move (menu), juce::PopupMenu::Options(), [this] (int result)
                   {
                       // Any other result, including dismissing the menu, does nothing.
                       if (result == deleteClipsItem)
                           deleteSelectedClips();
                   });
}

void TrackView::deleteSelectedClips()
{
    // Keys first: each removal below destroys a painter.
    juce::StringArray keys;

    for (const auto& clip : clipViews)
        if (clip->isSelected())
            keys.add (clip->getSourceKey());

    for (const auto& key : keys)
        pitchModel.removeLayer (trackName, key);
}

void TrackView::layerRemoved (const juce::String& group, const juce::String& source)
{
    // The pitch model reports removals for every track, so layers of other groups are ignored
    // here.
    if (group != trackName)
        return;

    const auto found = std::find_if (clipViews.begin(), clipViews.end(),
                                     [&source] (const auto& clip) { return clip->getSourceKey() == source; });

    if (found != clipViews.end())
        clipViews.erase (found);

    // Runs even when no painter matched, so the end time and the drawing are refreshed in either
    // case.
    updateEndTime();
    repaint();
}
