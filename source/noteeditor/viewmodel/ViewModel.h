#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

class PlayHeadState;

/** The shared viewing state of one editor view: the visible stretch of the song's time
    and its zoom, the visible rows of the note axis, how the view follows the play
    position, and the time selections made in the editor and in the host.

    Every component that shows time or notes reads it and listens to it, so a change made
    by one of them reaches all the others. One per editor view, held by value.

    Message thread only; listener calls are synchronous and may call back into the model.
*/
class ViewModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void visibleTimeRangeChanged (juce::Range<double>) {}
        virtual void totalTimeRangeChanged (juce::Range<double>) {}
        virtual void timeSelectionChanged (juce::Range<float>) {}
        virtual void hostSelectionChanged (juce::Range<float>) {}

        /** Declared for the bar lines; nothing sends it. */
        virtual void repaintRequested() {}

        virtual void noteSpanChanged (double) {}
        virtual void visibleNoteRangeChanged (juce::Range<double>) {}
    };

    enum FollowMode
    {
        followNone = 0,
        followPage = 1,
        followContinuous = 2
    };

    enum ZoomAnchor
    {
        anchorPlayPosition = 0,
        anchorVisibleStart = 1,
        anchorVisibleCentre = 2,
        anchorMousePosition = 3
    };

    /** The play-head state is borrowed for the model's life; null reads as stopped at 0. */
    explicit ViewModel (PlayHeadState* playHeadState);

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    /** Stores the whole timeline and notifies when it changed; the visible range is left alone. */
    void setTotalTimeRange (juce::Range<double>);

    /** Shows the requested range, at least 2 s long, never before 0 and, once the timeline
        is 3 s or longer, never past its end. Updates the zoom factor on every call and
        notifies only when the range changed.
    */
    void setVisibleTimeRange (juce::Range<double> requested);

    /** Moves the visible range to begin at start, keeping its length, held inside the timeline. */
    void scrollTo (double start);
    void scrollLeft();
    void scrollRight();

    /** Zooms the time axis to factor × total length, keeping the anchor time where it is on screen. */
    void zoomTo (double factor, double anchorTime);

    /** zoomTo around the anchor that zoomAnchor names. */
    void zoomAroundAnchor (double factor);
    void zoomIn();
    void zoomOut();

    /** Scrolls so that time t stays in view, as followMode says; jump makes page follow
        move a whole page instead of the least amount.
    */
    void followPlayhead (double t, bool jump);

    //==============================================================================
    void setNoteSpan (double);

    /** Stores the visible note rows as given; the note editor is the one that constrains them. */
    void setVisibleNoteRange (juce::Range<double>);

    /** The editor's time selection; [0, 0] means none. */
    void setTimeSelection (juce::Range<float>);
    void setHostSelection (juce::Range<float>);

    //==============================================================================
    juce::Range<double> getTotalTimeRange() const noexcept { return totalTimeRange; }
    juce::Range<double> getVisibleTimeRange() const noexcept { return visibleTimeRange; }
    double getNoteSpan() const noexcept { return noteSpan; }
    juce::Range<double> getVisibleNoteRange() const noexcept { return visibleNoteRange; }
    juce::Range<float> getTimeSelection() const noexcept { return timeSelection; }
    juce::Range<float> getHostSelection() const noexcept { return hostSelection; }
    PlayHeadState* getPlayHeadState() const noexcept { return playHead; }

    /** A mouse button went down in one of the editor's components: following pauses. */
    void raiseFollowHold() noexcept { ++followHoldCount; }

    /** A mouse button was released; never goes below 0 (a press may have begun elsewhere). */
    void lowerFollowHold() noexcept;
    int getFollowHoldCount() const noexcept { return followHoldCount; }

    /** A pixel position worked out from a time, held where integer and single-precision
        casts stay defined: a million pixels beyond either side of any screen at most, 0
        for a NaN. A host may report any time at all. */
    static double limitPixel (double x) noexcept;

    //==============================================================================
    // Read and written directly by the views, scroll bars and editors.
    double zoomFactor = 1.0;            ///< visible length / total length, within [minZoom, maxZoom]
    double visibleLength = 0.0;         ///< the visible length as last set; every time conversion uses it
    const double minZoom = 0.003;
    const double maxZoom = 1.0;
    int followMode = followPage;
    int zoomAnchor = anchorVisibleCentre;
    int wheelAction = 1;                ///< 0 zoom, 1 scroll

    // The single-precision fractions widened, so the margins fall where the follow rules put them.
    const double pageLeadFraction = (double) 0.1f;
    const double pageTrailFraction = (double) 0.9f;
    const float continuousFraction = 0.5f;

private:
    double clampZoom (double factor) const noexcept;
    double getPlayPosition() const;

    template <typename Callback>
    void notify (Callback&& callback) { listeners.call (std::forward<Callback> (callback)); }

    PlayHeadState* playHead;
    juce::Range<double> totalTimeRange;
    juce::Range<double> visibleTimeRange;
    double noteSpan = 0.0;
    juce::Range<double> visibleNoteRange;
    juce::Range<float> timeSelection;
    juce::Range<float> hostSelection;
    int followHoldCount = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewModel)
};
