/*
 * Keeps the editor renderer's assigned playback regions and region sequences. Each add or remove
 * passes the list, the object, the direction and the prepared state to detail::changeRendererList,
 * with lambdas forwarding to the matching will and did hooks. It then returns that helper's result
 * unchanged.
 */
#include "platform/ara/ARAEditorRenderer.h"

#include "platform/ara/ARARendererRegionList.h"

namespace ara
{
ARAEditorRenderer::ARAEditorRenderer (DocumentController* controller)
    : documentController (controller)
{
}

bool ARAEditorRenderer::addPlaybackRegion (ARAPlaybackRegion* region)
{
    // The lambdas call virtual hooks through this, so a subclass's overrides receive each change.
    return detail::changeRendererList (playbackRegions, region, true, isPrepared(),
                                       [this] (auto* r) { willAddPlaybackRegion (r); },
                                       [this] (auto* r) { didAddPlaybackRegion (r); });
}

bool ARAEditorRenderer::removePlaybackRegion (ARAPlaybackRegion* region)
{
    return detail::changeRendererList (playbackRegions, region, false, isPrepared(),
                                       [this] (auto* r) { willRemovePlaybackRegion (r); },
                                       [this] (auto* r) { didRemovePlaybackRegion (r); });
}

bool ARAEditorRenderer::addRegionSequence (ARARegionSequence* sequence)
{
    return detail::changeRendererList (regionSequences, sequence, true, isPrepared(),
                                       [this] (auto* s) { willAddRegionSequence (s); },
                                       [this] (auto* s) { didAddRegionSequence (s); });
}

bool ARAEditorRenderer::removeRegionSequence (ARARegionSequence* sequence)
{
    return detail::changeRendererList (regionSequences, sequence, false, isPrepared(),
                                       [this] (auto* s) { willRemoveRegionSequence (s); },
                                       [this] (auto* s) { didRemoveRegionSequence (s); });
}
} // namespace ara
