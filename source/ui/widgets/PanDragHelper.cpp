/*
 * Runs one pan at a time. A left press with the gesture records the visible range's start, and
 * dragging shifts the range by the drag distance scaled to time, clamped inside the total range.
 */
#include "ui/widgets/PanDragHelper.h"

#include "noteeditor/viewmodel/ViewModel.h"

namespace
{
bool carriesAnyButton (const juce::ModifierKeys& m) noexcept
{
    return m.isLeftButtonDown() || m.isRightButtonDown() || m.isMiddleButtonDown();
}
} // namespace

PanDragHelper::PanDragHelper (juce::Component& ownerComponent, ViewModel& model)
    : owner (ownerComponent), viewModel (model)
{
}

bool PanDragHelper::isPanGesture (const juce::ModifierKeys& m) noexcept
{
    return (m.isShiftDown() && m.isCtrlDown() && ! m.isAltDown()) || m.isMiddleButtonDown();
}

bool PanDragHelper::mouseMove (const juce::MouseEvent& e)
{
    const auto pan = isPanGesture (e.mods);
    owner.setMouseCursor (pan ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    return pan;
}

void PanDragHelper::mouseDown (const juce::MouseEvent& e)
{
    // Any press raises the follow hold, and mouseUp lowers it when the release reports a button.
    if (carriesAnyButton (e.mods))
        viewModel.raiseFollowHold();

    if (e.mods.isLeftButtonDown() && isPanGesture (e.mods))
    {
        startTime = viewModel.getVisibleTimeRange().getStart();
        dragging = true;
    }
}

bool PanDragHelper::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return false;

    const auto width = owner.getWidth();
    const auto length = viewModel.visibleLength;
    const auto pressX = juce::roundToInt (e.mouseDownPosition.x);
    // For example, a 200 px drag right on an 800 px view showing 8 s gives a shift of 2 s. A range
    // that started at 10 s then starts at 8 s, so the content moves with the hand.
    const auto shift = width > 0 ? (e.x - pressX) * length / width : 0.0;

    auto range = juce::Range<double>::withStartAndLength (startTime - shift, length);
    const auto totalEnd = viewModel.getTotalTimeRange().getEnd();

    // The end is clamped before the start. When the visible length exceeds the total, the range
    // starts at 0 and runs past the end.
    if (range.getEnd() > totalEnd)
        range = range.movedToEndAt (totalEnd);

    if (range.getStart() < 0.0)
        range = range.movedToStartAt (0.0);

    if (range != viewModel.getVisibleTimeRange())
        viewModel.setVisibleTimeRange (range);

    return true;
}

bool PanDragHelper::mouseUp (const juce::MouseEvent& e)
{
    if (carriesAnyButton (e.mods))
        viewModel.lowerFollowHold();

    if (! dragging)
        return false;

    owner.setMouseCursor (juce::MouseCursor::NormalCursor);
    dragging = false;
    return true;
}
