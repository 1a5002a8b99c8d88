/*
 * Records the host's latest selection and hidden region sequences, storing each before notifying
 * listeners so getters called inside a callback already see the new value.
 */
#include "platform/ara/ARAEditorView.h"

namespace ara
{
ARAEditorView::ARAEditorView (DocumentController* controller)
    : documentController (controller)
{
}

void ARAEditorView::notifySelection (const ARAViewSelection& selection)
{
    viewSelection = selection;
    listeners.call ([this] (Listener& l) { l.onNewSelection (viewSelection); });
}

void ARAEditorView::notifyHideRegionSequences (std::vector<ARARegionSequence*> sequences)
{
    hiddenRegionSequences = std::move (sequences);
    listeners.call ([this] (Listener& l) { l.onHideRegionSequences (hiddenRegionSequences); });
}
} // namespace ara
