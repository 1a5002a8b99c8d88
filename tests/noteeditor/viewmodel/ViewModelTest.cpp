/*
 * Tests a ViewModel bound to a PlayHeadState: how it clamps the visible range to the timeline,
 * renews its zoom factor, scrolls, zooms around an anchor, follows the play position, and notifies
 * listeners. The fixture registers a recording listener for its whole life, and `show` builds a
 * starting view, then discards the notifications that setup caused. Each test then compares either
 * the resulting range or the exact notification text and its order. `hostTransport` feeds one
 * audio block's position into the play head, which the view model reads for its play-position
 * anchor and loop hold.
 */
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Range = juce::Range<double>;

/** Writes each notification as text, so a test can compare what arrived and in what order. */
struct RecordingViewListener : public ViewModel::Listener
{
    // Whole numbers print without decimals, so 10 to 20 becomes "10..20", as the expected strings
    // assume.
    static std::string text (Range r) { return juce::String (r.getStart()).toStdString() + ".." + juce::String (r.getEnd()).toStdString(); }

    void visibleTimeRangeChanged (Range r) override { calls.push_back ("visible " + text (r)); }
    void totalTimeRangeChanged (Range r) override { calls.push_back ("total " + text (r)); }
    // Float ranges are widened to double so that one formatter serves both kinds.
    void timeSelectionChanged (juce::Range<float> r) override { calls.push_back ("selection " + text ({ r.getStart(), r.getEnd() })); }
    void hostSelectionChanged (juce::Range<float> r) override { calls.push_back ("host " + text ({ r.getStart(), r.getEnd() })); }
    void noteSpanChanged (double span) override { calls.push_back ("span " + juce::String (span).toStdString()); }
    void visibleNoteRangeChanged (Range r) override { calls.push_back ("notes " + text (r)); }

    // Hands back everything recorded and leaves the list empty, so each check sees only what
    // arrived since the previous take.
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    std::vector<std::string> calls;
};

struct ViewModelTest : public ::testing::Test
{
    ViewModelTest() { model.addListener (&recorder); }
    // The destructor body runs before any member is destroyed, so the listener is removed while
    // both objects still exist.
    ~ViewModelTest() override { model.removeListener (&recorder); }

    /** A timeline [0, totalEnd] showing [start, end], with the notifications cleared. */
    void show (double totalEnd, double start, double end)
    {
        // The total range goes first because the visible range is clamped against it.
        model.setTotalTimeRange ({ 0.0, totalEnd });
        model.setVisibleTimeRange ({ start, end });
        ASSERT_EQ (model.getVisibleTimeRange(), Range (start, end));
        recorder.take();
    }

    void expectVisible (double start, double end)
    {
        EXPECT_NEAR (model.getVisibleTimeRange().getStart(), start, 1e-6);
        EXPECT_NEAR (model.getVisibleTimeRange().getEnd(), end, 1e-6);
        // The cached visibleLength must stay equal to the range's length.
        EXPECT_NEAR (model.visibleLength, end - start, 1e-6);
    }

    /** The host's transport as one audio block would report it. */
    void hostTransport (double seconds, bool looping)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setTimeInSeconds (seconds);
        position.setIsLooping (looping);
        playHead.update (position, true);
    }

    PlayHeadState playHead;
    // Declared after playHead, so the pointer it receives refers to a member that is already
    // constructed.
    ViewModel model { &playHead };
    RecordingViewListener recorder;
};
} // namespace

TEST_F (ViewModelTest, StartsAsTheViewOfNothing)
{
    EXPECT_EQ (model.getVisibleTimeRange(), Range());
    EXPECT_EQ (model.getTotalTimeRange(), Range());
    EXPECT_EQ (model.zoomFactor, 1.0);
    EXPECT_EQ (model.followMode, ViewModel::followPage);
    EXPECT_EQ (model.zoomAnchor, ViewModel::anchorVisibleCentre);
    EXPECT_EQ (model.pageLeadFraction, 0.10000000149011612);
    EXPECT_EQ (model.pageTrailFraction, 0.8999999761581421);
}

TEST_F (ViewModelTest, VisibleRangeKeepsItsRules)
{
    struct Case
    {
        const char* name;
        double totalEnd, currentStart, currentEnd, requestedStart, requestedEnd, expectedStart, expectedEnd;
    };

    // Traced example: "the end is cut" asks for 45..55 on a 50 s timeline and gets 45..50, so the
    // length shrinks instead of the start moving back to 40.
    const Case cases[] = {
        { "a short range grows to 2 s from the current start", 100, 8, 18, 10, 11, 8, 12 },
        { "a range before 0 keeps its length from 0", 100, 0, 10, -3, 7, 0, 10 },
        { "a range past the end is cut at the end", 8, 0, 5, -3, 7, 0, 8 },
        { "a timeline under 3 s is not cut", 2.5, 0, 2, 0, 4, 0, 4 },
        { "a range inside the timeline stays", 100, 0, 10, 20, 30, 20, 30 },
        { "the end is cut without moving the start back", 50, 0, 10, 45, 55, 45, 50 },
        // Left open by the rules: keeping the view beats an empty one.
        { "a short range far before the view keeps the view", 100, 20, 30, 10, 11, 20, 30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (c.totalEnd, c.currentStart, c.currentEnd);
        model.setVisibleTimeRange ({ c.requestedStart, c.requestedEnd });
        expectVisible (c.expectedStart, c.expectedEnd);
    }
}

TEST_F (ViewModelTest, VisibleRangeNotifiesOnlyChangesButAlwaysRenewsTheZoom)
{
    show (100, 0, 10);
    model.zoomFactor = 0.5;
    model.setVisibleTimeRange ({ 0, 10 });
    EXPECT_TRUE (recorder.take().empty());
    // The factor is visible length over total length: 10 / 100 = 0.1. It is recomputed even though
    // no notification went out.
    EXPECT_DOUBLE_EQ (model.zoomFactor, 0.1);

    model.setVisibleTimeRange ({ 10, 20 });
    EXPECT_EQ (recorder.take(), std::vector<std::string> { "visible 10..20" });

    // The zoom factor stays in its limits, also for a timeline of no length.
    model.setVisibleTimeRange ({ 0, 100 });
    EXPECT_DOUBLE_EQ (model.zoomFactor, 1.0);
    model.setTotalTimeRange ({ 0, 0 });
    model.setVisibleTimeRange ({ 0, 0 });
    // With a timeline of no length the ratio cannot be formed, and the factor falls to maxZoom.
    EXPECT_DOUBLE_EQ (model.zoomFactor, model.maxZoom);
}

TEST_F (ViewModelTest, ScrollingStaysInsideTheTimeline)
{
    struct Case
    {
        double target, expectedStart, expectedEnd;
    };

    // With a 10 s view, target 95 would end at 105, so the start is pulled back to 90. A target of
    // -4 is raised to 0.
    for (const auto& c : { Case { 95, 90, 100 }, Case { -4, 0, 10 }, Case { 42.5, 42.5, 52.5 } })
    {
        SCOPED_TRACE (c.target);
        show (100, 30, 40);
        model.scrollTo (c.target);
        expectVisible (c.expectedStart, c.expectedEnd);
    }

    show (100, 30, 40);
    // For this 10 s view each scroll step moves 0.3 s.
    model.scrollRight();
    expectVisible (30.3, 40.3);
    model.scrollLeft();
    model.scrollLeft();
    expectVisible (29.7, 39.7);

    show (100, 30, 40);
    model.scrollTo (30);
    EXPECT_TRUE (recorder.take().empty());
}

TEST_F (ViewModelTest, ZoomKeepsTheAnchorInPlaceUntilTheMinimumLength)
{
    show (100, 0, 100);
    // The anchor keeps its fraction of the view. 50 sits at the middle of 0..100, and a factor of
    // 0.2 gives 20 s, so the view becomes 40..60.
    model.zoomTo (0.2, 50);
    expectVisible (40, 60);
    EXPECT_DOUBLE_EQ (model.zoomFactor, 0.2);

    // The factor is clamped to 0.003, giving 0.3 s, which the 2-second rule then widens from the start.
    model.zoomTo (0.0001, 50);
    // The factor is renewed from the widened range: 11.85 s of 100 s gives 0.1185.
    EXPECT_NEAR (model.zoomFactor, 0.1185, 1e-12); // renewed by the range the rule gave
    expectVisible (40, 51.85);

    model.zoomTo (std::numeric_limits<double>::quiet_NaN(), 50);
    EXPECT_GE (model.getVisibleTimeRange().getLength(), 2.0);

    // Zoom in around the centre: the centre stays until the range reaches 2 s.
    show (100, 40, 60);
    // Each zoomIn scales by 0.8. Six steps from 20 s give about 5.24 s, still above the 2 s
    // minimum, so the centre never moves.
    for (int i = 0; i < 6; ++i)
    {
        model.zoomIn();
        EXPECT_NEAR (model.getVisibleTimeRange().getStart() + model.visibleLength / 2.0, 50.0, 1e-9) << i;
    }

    model.zoomOut();
    EXPECT_NEAR (model.visibleLength, 20.0 * std::pow (0.8, 6) * 1.2, 1e-9);
}

TEST_F (ViewModelTest, ZoomNeedsATimelineAndAnAnchor)
{
    model.zoomTo (0.5, 3);
    EXPECT_EQ (model.getVisibleTimeRange(), Range());

    // Nothing visible yet: the zoom centres on the anchor instead of dividing by zero.
    model.setTotalTimeRange ({ 0, 100 });
    // 0.1 of 100 s is 10 s, centred on 50, which gives 45..55.
    model.zoomTo (0.1, 50);
    expectVisible (45, 55);

    // The play position as anchor.
    show (100, 0, 100);
    hostTransport (25.0, false);
    model.zoomAnchor = ViewModel::anchorPlayPosition;
    model.zoomAroundAnchor (0.5);
    // The anchor at 25 sits a quarter of the way into 0..100. A factor of 0.5 gives 50 s, so the
    // start is 25 - 0.25 × 50 = 12.5.
    expectVisible (12.5, 62.5);

    model.zoomAnchor = ViewModel::anchorVisibleStart;
    model.zoomAroundAnchor (0.25);
    // The start stays at 12.5, and 0.25 × 100 = 25 s gives an end of 37.5.
    expectVisible (12.5, 37.5);
}

TEST_F (ViewModelTest, PageFollowMovesAPageOrTheLeastAmount)
{
    struct Case
    {
        const char* name;
        double totalEnd, start, end, t;
        bool jump;
        double expectedStart;
    };

    // With a 10 s page, a jump starts the page 1 s before t (9.5 gives 8.5). Without a jump, t is
    // kept at 9 s into the page (9.5 gives 0.5).
    const Case cases[] = {
        { "jump puts t at 10 %", 100, 0, 10, 9.5, true, 8.5 },
        { "jump stops at the end", 12, 0, 10, 9.5, true, 2 },
        { "jump leaves t inside the page", 100, 0, 10, 8.5, true, 0 },
        { "jump back before the view", 100, 20, 30, 5, true, 4 },
        { "no jump keeps t at 90 %", 100, 0, 10, 9.5, false, 0.5 },
        { "no jump keeps t at 10 %, not before 0", 100, 1, 11, 0.5, false, 0 },
        { "no jump leaves t between the margins", 100, 0, 10, 5, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        show (c.totalEnd, c.start, c.end);
        model.followPlayhead (c.t, c.jump);
        expectVisible (c.expectedStart, c.expectedStart + (c.end - c.start));
    }
}

TEST_F (ViewModelTest, AVisibleLoopHoldsThePage)
{
    show (100, 0, 10);
    hostTransport (0.0, true);
    playHead.setLoopRange (2.0f, 8.0f);
    // The loop 2..8 lies inside 0..10, so neither call, not even the jump, moves the page.
    model.followPlayhead (9.5, false);
    model.followPlayhead (30, true);
    expectVisible (0, 10);

    // A loop reaching out of the view does not hold it.
    playHead.setLoopRange (2.0f, 12.0f);
    model.followPlayhead (9.5, false);
    // The loop ends at 12, past the view, so the page follows as usual: 9.5 is placed at 90 %,
    // which gives 0.5..10.5.
    expectVisible (0.5, 10.5);
}

TEST_F (ViewModelTest, ContinuousFollowKeepsTheTimeInTheMiddle)
{
    model.followMode = ViewModel::followContinuous;
    show (100, 0, 10);
    model.followPlayhead (30, false);
    expectVisible (25, 35);
    // Centring 98 would give 93..103, which is clamped to the timeline's end at 90..100.
    model.followPlayhead (98, false);
    expectVisible (90, 100);

    model.followMode = ViewModel::followNone;
    model.followPlayhead (3, true);
    expectVisible (90, 100);
}

TEST_F (ViewModelTest, SettersNotifyOnlyChanges)
{
    model.setNoteSpan (792);
    model.setNoteSpan (792);
    model.setVisibleNoteRange ({ 0, 792 });
    model.setVisibleNoteRange ({ 0, 792 });
    model.setTimeSelection ({ 1.0f, 2.0f });
    model.setTimeSelection ({ 1.0f, 2.0f });
    model.setTimeSelection ({});
    model.setHostSelection ({ 3.0f, 4.0f });
    model.setHostSelection ({ 3.0f, 4.0f });
    model.setTotalTimeRange ({ 0, 60 });
    model.setTotalTimeRange ({ 0, 60 });

    // Each repeated value is absent from the list. Clearing the selection still notifies, as
    // "selection 0..0".
    EXPECT_EQ (recorder.take(), (std::vector<std::string> { "span 792", "notes 0..792", "selection 1..2", "selection 0..0",
                                                             "host 3..4", "total 0..60" }));
    EXPECT_EQ (model.getVisibleTimeRange(), Range()) << "the total range leaves the view alone";
}

TEST_F (ViewModelTest, FollowHoldNeverGoesBelowZero)
{
    // Lowering at zero leaves the count at zero, so a later raise and lower still balance.
    model.lowerFollowHold();
    EXPECT_EQ (model.getFollowHoldCount(), 0);
    model.raiseFollowHold();
    model.raiseFollowHold();
    model.lowerFollowHold();
    EXPECT_EQ (model.getFollowHoldCount(), 1);
}

TEST_F (ViewModelTest, AListenerMayCallBackAndRemoveItself)
{
    struct Clamping : public ViewModel::Listener
    {
        ViewModel* model = nullptr;
        int calls = 0;

        // The listener calls back into the model during a notification and may remove itself from
        // within it.
        void visibleTimeRangeChanged (Range r) override
        {
            ++calls;

            if (r.getStart() > 50.0)
                model->scrollTo (50.0);
            else
                model->removeListener (this);
        }
    } clamping;

    clamping.model = &model;
    model.addListener (&clamping);
    // show's visible change is the first call. Its start is 0, so the listener removes itself and
    // has to be added again.
    show (100, 0, 10);
    model.addListener (&clamping);
    // Start 70 triggers a nested scrollTo(50). That gives a second notification at start 50, where
    // the listener removes itself, for three calls in all.
    model.scrollTo (70);
    expectVisible (50, 60);
    EXPECT_EQ (clamping.calls, 3);
    // The listener is no longer registered, so the count stays at 3.
    model.scrollTo (10);
    EXPECT_EQ (clamping.calls, 3);
}
