/*
 * Checks how the note editor moves its view: ctrl+alt rectangles that zoom both axes and are
 * undone by a ctrl+alt click, pan drags, wheel scrolling and zooming, pinch, and presses that pick
 * the active layer and hold playback following. Each test feeds synthetic mouse events or direct
 * wheel and magnify calls to the fixture's editor, then reads the result back from the editor's
 * view rectangle and zoom history and from the view model's visible time and note ranges. All
 * numbers rest on 80 pixels per second and, at the start, one pixel per row.
 */
#include "noteeditor/editor/EditorCursors.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/gui/SyntheticMouse.h"

using namespace noteeditortest;

namespace
{
using Mouse = testsupport::SyntheticMouse;
// Held with the left button, these keys draw a zoom rectangle on a drag and step back through the
// zoom history on a click.
constexpr int zoomKeys = Mouse::ctrl | Mouse::alt;

/** The fixture's editor with one region's notes over the whole axis: 800 × 792 pixels, one
    pixel per row, 80 pixels per second over [0, 10] of 100 s. */
struct NoteEditorNavigationTest : public NoteEditorFixture
{
    NoteEditorNavigationTest()
    {
        // One region with one note, MIDI 60 from 1 to 2 s, so the track has a shown note layer;
        // row zooming needs one.
        addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }) });
        editor.setEditingTrack (track);
        // Editing a track fits the rows to its notes, so this puts all 792 rows back at one pixel
        // each for every test.
        viewModel.setVisibleNoteRange ({ 0.0, 792.0 });
    }

    void zoomRectangle (juce::Point<float> from, juce::Point<float> to)
    {
        // Drags through the midpoint so the editor sees a move between the press and the release.
        mouse.drag (from, { from + (to - from) / 2.0f, to }, Mouse::left | zoomKeys);
    }

    // Calls mouseWheelMove directly with an event at the given point, by default the editor's
    // centre.
    void wheel (float deltaY, int keys = 0, juce::Point<float> at = { 400.0f, 396.0f })
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        editor.mouseWheelMove (mouse.makeEvent (at, juce::ModifierKeys (keys)), details);
    }

    juce::Range<double> visibleTime() const { return viewModel.getVisibleTimeRange(); }

    Mouse mouse { editor };
};

// Compares within 1e-9, since the ranges are computed in doubles and may not come out exact.
void expectRange (juce::Range<double> actual, juce::Range<double> expected, const std::string& what)
{
    EXPECT_NEAR (actual.getStart(), expected.getStart(), 1.0e-9) << what;
    EXPECT_NEAR (actual.getEnd(), expected.getEnd(), 1.0e-9) << what;
}
} // namespace

// The full drag spans x 100 to 300 and y 100 to 200; at 80 px/s that is 1.25 to 3.75 s and rows
// 100 to 200.
TEST_F (NoteEditorNavigationTest, ZoomRectangleZoomsBothAxesAndIsUndone)
{
    // Too low: discarded.
    zoomRectangle ({ 100, 100 }, { 300, 115 });
    EXPECT_TRUE (editor.getZoomHistory().empty());
    EXPECT_EQ (editor.getViewRect(), juce::Rectangle<double> (0.0, 0.0, 10.0, 792.0));

    // While dragging the rectangle is drawn over a darkened editor.
    mouse.press ({ 100, 100 }, Mouse::left | zoomKeys);
    mouse.dragTo ({ 103, 102 });
    EXPECT_FALSE (editor.isZoomRectActive()) << "less than 5 px moved";
    mouse.dragTo ({ 300, 200 });
    EXPECT_TRUE (editor.isZoomRectActive());
    const auto image = paintToImage (editor);
    writeSnapshot (image, "note-editor-zoom-rectangle");
    // x 100 is the rectangle's left edge, so this pixel lies on the outline.
    EXPECT_EQ (image.getPixelAt (100, 150), juce::Colour (0xfff0f8ff)) << "outline";
    EXPECT_LT (image.getPixelAt (50, 50).getBrightness(), 0.1f) << "darkened outside";

    mouse.release ({ 300, 200 });
    EXPECT_FALSE (editor.isZoomRectActive());
    ASSERT_EQ (editor.getZoomHistory().size(), 1u);
    EXPECT_EQ (editor.getViewRect(), juce::Rectangle<double> (1.25, 100.0, 2.5, 100.0));
    expectRange (visibleTime(), { 1.25, 3.75 }, "the rectangle's time");
    EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (100.0, 200.0));

    // A ctrl+alt click goes back; with an empty history it changes nothing.
    mouse.click ({ 50, 50 }, Mouse::left | zoomKeys);
    EXPECT_TRUE (editor.getZoomHistory().empty());
    EXPECT_EQ (editor.getViewRect(), juce::Rectangle<double> (0.0, 0.0, 10.0, 792.0));
    expectRange (visibleTime(), { 0.0, 10.0 }, "restored");
    mouse.click ({ 50, 50 }, Mouse::left | zoomKeys);
    EXPECT_EQ (editor.getViewRect(), juce::Rectangle<double> (0.0, 0.0, 10.0, 792.0));
}

// Twelve nested zooms, each taken from pixels 200 to 700 across and 100 to 700 down, must never
// leave 0 to 100 across or 0 to 792 rows down.
TEST_F (NoteEditorNavigationTest, ZoomHistoryKeepsElevenViewsInsideTheAxis)
{
    std::vector<juce::Rectangle<double>> views;

    for (int i = 0; i < 12; ++i)
    {
        views.push_back (editor.getViewRect());
        zoomRectangle ({ 200, 100 }, { 700, 700 });
        const auto r = editor.getViewRect();
        EXPECT_TRUE (r.getY() >= 0.0 && r.getBottom() <= 792.0 && r.getX() >= 0.0 && r.getRight() <= 100.0) << i;
    }

    // The history holds at most 11 views, so the oldest of the twelve is dropped and the newest
    // stays last.
    ASSERT_EQ (editor.getZoomHistory().size(), 11u);
    EXPECT_EQ (editor.getZoomHistory().front().viewRect, views[1]) << "the first view was dropped";
    EXPECT_EQ (editor.getZoomHistory().back().viewRect, views[11]);
}

// Release points outside the editor are held to its edges: for "below", y 1000 becomes 792, giving
// rows 700 to 792 (92 high) and x 200 to 600, which is 2.5 to 7.5 s.
TEST_F (NoteEditorNavigationTest, AZoomRectangleReleasedOutsideTheEditorEndsAtItsEdges)
{
    struct Case
    {
        const char* where;
        juce::Point<float> from, to;
        juce::Rectangle<double> view;
        juce::Range<double> time;
    };

    // 800 × 792 pixels show [0, 10] s and all 792 rows.
    const Case cases[] = {
        { "below", { 200, 700 }, { 600, 1000 }, { 2.5, 700.0, 5.0, 92.0 }, { 2.5, 7.5 } },
        { "right and above", { 600, 300 }, { 1000, -100 }, { 7.5, 0.0, 2.5, 300.0 }, { 7.5, 10.0 } },
        { "left", { 300, 100 }, { -200, 400 }, { 0.0, 100.0, 3.75, 300.0 }, { 0.0, 3.75 } },
    };

    for (const auto& c : cases)
    {
        zoomRectangle (c.from, c.to);
        EXPECT_EQ (editor.getViewRect(), c.view) << c.where;
        EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (c.view.getY(), c.view.getBottom())) << c.where;
        expectRange (visibleTime(), c.time, c.where);
        // Goes back after each case so the next one starts from the full view.
        mouse.click ({ 50, 50 }, Mouse::left | zoomKeys);
    }
}

// First zooms once, so a wrong zoom or go-back on the later release would show up as a changed
// view or history size.
TEST_F (NoteEditorNavigationTest, EscapeCancelsTheZoomRectangle)
{
    zoomRectangle ({ 100, 100 }, { 300, 300 });
    viewModel.setTimeSelection ({ 1.0f, 2.0f });
    const auto zoomed = editor.getViewRect();

    mouse.press ({ 100, 100 }, Mouse::left | zoomKeys);
    mouse.dragTo ({ 200, 200 });
    // The selection is set while the drag is under way, so the check below shows Escape clearing
    // it.
    viewModel.setTimeSelection ({ 1.0f, 2.0f });
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.isZoomRectActive());
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float> (0.0f, 0.0f));

    // The release after a cancel neither zooms nor goes back.
    mouse.release ({ 200, 200 });
    EXPECT_EQ (editor.getViewRect(), zoomed);
    EXPECT_EQ (editor.getZoomHistory().size(), 1u);
}

// Ten seconds over 800 px is 80 px a second, and rows 300 to 498 are 198 rows over 792 px, four
// pixels a row.
TEST_F (NoteEditorNavigationTest, PanDragsTheViewLikeASheet)
{
    viewModel.setVisibleTimeRange ({ 20.0, 30.0 });
    viewModel.setVisibleNoteRange ({ 300.0, 498.0 }); // 4 px a row

    // Runs once with the pan modifiers and once with the middle button; both must start a pan.
    for (const auto buttons : { Mouse::left | Mouse::pan, Mouse::left | juce::ModifierKeys::middleButtonModifier })
    {
        viewModel.setVisibleTimeRange ({ 20.0, 30.0 });
        viewModel.setVisibleNoteRange ({ 300.0, 498.0 });
        mouse.press ({ 400, 400 }, buttons);
        EXPECT_EQ (editor.getMouseMode(), NoteEditor::pan);
        // 80 px left is one second later, and 80 px down at four pixels a row is 20 rows higher,
        // so Y goes from 300 to 280.
        mouse.dragTo ({ 320, 480 });
        expectRange (visibleTime(), { 21.0, 31.0 }, "80 px left shows one second later");
        EXPECT_EQ (editor.getViewRect().getY(), 280.0) << "80 px down shows 20 rows higher";
        mouse.release ({ 320, 480 });
    }

    // Each press's follow hold must be released again by its release.
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
}

TEST_F (NoteEditorNavigationTest, WheelScrollsOrZooms)
{
    struct Case
    {
        const char* what;
        juce::Range<double> from;
        float delta;
        int keys;
        bool reversed;
        juce::Range<double> expected;
    };

    // A delta of 0.5 over 10 s moves the view by 0.625 s; zooming around the mouse at 55 s shrinks
    // the 10 s to 7.5 s and keeps 55 s in place, giving 51.25 to 58.75.
    const Case cases[] = {
        { "scroll back", { 50.0, 60.0 }, 0.5f, 0, false, { 49.375, 59.375 } },
        { "reversed", { 50.0, 60.0 }, 0.5f, 0, true, { 50.625, 60.625 } },
        { "stops at 0", { 0.5, 10.5 }, 1.0f, 0, false, { 0.0, 10.0 } },
        { "stops at the end", { 89.5, 99.5 }, -1.0f, 0, false, { 90.0, 100.0 } },
        { "shift zooms around the mouse", { 50.0, 60.0 }, 0.5f, Mouse::shift, false, { 51.25, 58.75 } },
    };

    for (const auto& c : cases)
    {
        // The wheel direction setting is set for each case before its wheel event.
        settings.getPropertiesFile().setValue ("ReverseMouseWheel", c.reversed);
        viewModel.setVisibleTimeRange (c.from);
        // The mouse sits at x 400, mid-view, which is the anchor for the shift zoom case.
        mouse.move ({ 400, 396 });
        wheel (c.delta, c.keys);
        expectRange (visibleTime(), c.expected, c.what);
    }

    // Shift swaps zooming back to scrolling.
    viewModel.wheelAction = 0;
    viewModel.setVisibleTimeRange ({ 50.0, 60.0 });
    wheel (0.5f, Mouse::shift);
    expectRange (visibleTime(), { 49.375, 59.375 }, "shift scrolls while the wheel zooms");
}

// The view rectangle's X is a share of the total on a 0 to 100 scale: 50 s of 200 s is 25, and 10
// s of 200 s is a width of 5 with a scale of 0.05.
TEST_F (NoteEditorNavigationTest, ANewTotalKeepsTheShownTimeAndZoomsFromIt)
{
    // As when a restored view is set before the clips' length is known.
    viewModel.setVisibleTimeRange ({ 50.0, 60.0 });
    viewModel.setTotalTimeRange ({ 0.0, 200.0 });

    EXPECT_DOUBLE_EQ (editor.getScaleX(), 0.05);
    EXPECT_EQ (editor.getViewRect().getX(), 25.0);
    EXPECT_EQ (editor.getViewRect().getWidth(), 5.0);

    mouse.move ({ 400, 396 });
    wheel (0.5f, Mouse::shift);
    // The zoom works from the 10 s shown, giving the same 51.25 to 58.75 as with the 100 s total.
    expectRange (visibleTime(), { 51.25, 58.75 }, "zoomed from the shown 10 s");
}

TEST_F (NoteEditorNavigationTest, WheelLeavesFollowingPlaybackAlone)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    // Marks the play head as playing, so the follow modes take effect.
    playHead.update (position, false);
    settings.getPropertiesFile().setValue ("ReverseMouseWheel", false);

    viewModel.followMode = ViewModel::followContinuous;
    viewModel.setVisibleTimeRange ({ 50.0, 60.0 });
    // Continuous following keeps the view where it is; page following lets the wheel scroll.
    wheel (0.5f);
    expectRange (visibleTime(), { 50.0, 60.0 }, "continuous follow");

    viewModel.followMode = ViewModel::followPage;
    wheel (0.5f);
    expectRange (visibleTime(), { 49.375, 59.375 }, "page follow");
}

// Mouse::pan with the wheel zooms rows only: a delta of 1 halves 792 rows to 396, and Y 198 keeps
// row 396 under the mouse at y 396.
TEST_F (NoteEditorNavigationTest, CtrlShiftWheelZoomsRowsAroundTheMouse)
{
    const auto time = visibleTime();
    mouse.move ({ 400, 396 });
    wheel (1.0f, Mouse::pan);
    EXPECT_EQ (editor.getViewRect().getY(), 198.0);
    EXPECT_EQ (editor.getViewRect().getHeight(), 396.0);
    EXPECT_NEAR (editor.yToRow (396), 396.0, 1.0e-9) << "the row under the mouse stays";
    expectRange (visibleTime(), time, "time unchanged");

    // Ten more steps would go far below a tenth of the axis, so the height stops at 79.2 rows, a
    // row scale of 0.1.
    for (int i = 0; i < 10; ++i)
        wheel (1.0f, Mouse::pan);

    EXPECT_NEAR (editor.getViewRect().getHeight(), 79.2, 1.0e-9) << "a tenth of the axis at most";
    EXPECT_NEAR (viewModel.getVisibleNoteRange().getLength(), 79.2, 1.0e-9);
    EXPECT_NEAR (editor.getScaleY(), 0.1, 1.0e-9);

    // Without shown layers the rows cannot zoom.
    editor.hideLayer (juce::String (track) + "|region1:midi");
    editor.setZoom (editor.getScaleX(), 0.5);
    EXPECT_EQ (editor.getScaleY(), 1.0);
}

TEST_F (NoteEditorNavigationTest, PinchZoomsTimeAndRows)
{
    // The zoom anchor is the visible start, so doubling the magnification from 20 to 40 s keeps 20
    // s and shows 10 s.
    viewModel.zoomAnchor = ViewModel::anchorVisibleStart;
    viewModel.setVisibleTimeRange ({ 20.0, 40.0 });
    editor.mouseMagnify (mouse.makeEvent ({ 400, 396 }, {}), 2.0f);
    expectRange (visibleTime(), { 20.0, 30.0 }, "twice as close");
    EXPECT_NEAR (editor.getViewRect().getHeight(), 396.0, 1.0e-9);

    // An empty timeline ignores wheel, pinch and zoom.
    viewModel.setTotalTimeRange ({ 0.0, 0.0 });
    const auto rows = editor.getViewRect();
    editor.mouseMagnify (mouse.makeEvent ({ 400, 396 }, {}), 2.0f);
    wheel (1.0f, Mouse::pan);
    editor.setZoom (0.5, 0.5);
    EXPECT_EQ (editor.getViewRect(), rows);
}

TEST_F (NoteEditorNavigationTest, PressesPickTheActiveLayerAndHoldFollowing)
{
    // Regions from 0 to 5 s and from 6 to 8 s, so x 560 (7 s) hits the second, x 440 (5.5 s) hits
    // neither and x 80 (1 s) hits the first.
    addTrack ("Two", { makeResult ({ { 1.0f, 2.0f, 60 } }, 0.0, 0.0, 5.0), makeResult ({ { 1.0f, 2.0f, 62 } }, 6.0, 0.0, 2.0) });
    editor.setEditingTrack ("Two");
    const auto first = noteLayer ("Two|region1:midi");
    const auto second = noteLayer ("Two|region2:midi");
    std::vector<juce::String> clicked;
    struct ClickListener : public NoteEditor::Listener
    {
        std::vector<juce::String>& clicks;
        explicit ClickListener (std::vector<juce::String>& c) : clicks (c) {}
        void trackClicked (const juce::String& name) override { clicks.push_back (name); }
    } clickListener { clicked };
    editor.addListener (&clickListener);

    // The press both picks the layer under it and raises the follow hold count to one until the
    // release.
    mouse.press ({ 560, 700 }); // 7 s: the second region
    EXPECT_EQ (editor.getActiveLayer(), second.get());
    EXPECT_EQ (viewModel.getFollowHoldCount(), 1);
    mouse.release ({ 560, 700 });
    mouse.click ({ 440, 700 }); // 5.5 s: between the regions
    EXPECT_EQ (editor.getActiveLayer(), second.get()) << "the previous layer stays active";
    mouse.click ({ 80, 700 });
    EXPECT_EQ (editor.getActiveLayer(), first.get());
    // Every press, even one between regions, reports the editing track once.
    EXPECT_EQ (clicked, (std::vector<juce::String> { "Two", "Two", "Two" }));

    // A release of a press made elsewhere never drives the hold below 0.
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
    // A direct mouseUp with no matching press.
    editor.mouseUp (mouse.makeEvent ({ 80, 700 }, juce::ModifierKeys (Mouse::left)));
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);

    // A disabled editor ignores presses.
    editor.setEnabled (false);
    mouse.press ({ 560, 700 });
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
    EXPECT_EQ (editor.getActiveLayer(), first.get());
    editor.removeListener (&clickListener);
}

TEST_F (NoteEditorNavigationTest, CursorShowsWhatAPressWouldDo)
{
    // The cursor changes with the keys alone, before any press: a dragging hand for pan, a
    // different cursor for zoom.
    mouse.move ({ 400, 100 }, Mouse::pan);
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    mouse.move ({ 400, 100 }, zoomKeys);
    EXPECT_NE (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_NE (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    mouse.move ({ 400, 100 }, zoomKeys | Mouse::shift);
    EXPECT_NE (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor)) << "all three keys pan nothing";
}
