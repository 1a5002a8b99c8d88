/*
 * Routes the host's playback-region assignments through changeRendererList, which rejects a change
 * while the renderer is prepared or when it would be redundant, and otherwise brackets the list
 * change with the will and did hooks.
 */
#include "platform/ara/ARAPlaybackRenderer.h"

#include "platform/ara/ARARendererRegionList.h"

namespace ara
{
ARAPlaybackRenderer::ARAPlaybackRenderer (DocumentController* controller)
    : documentController (controller)
{
}

bool ARAPlaybackRenderer::addPlaybackRegion (ARAPlaybackRegion* region)
{
    // The lambdas call the virtual hooks through this, so a subclass's overrides run.
    return detail::changeRendererList (playbackRegions, region, true, isPrepared(),
                                       [this] (auto* r) { willAddPlaybackRegion (r); },
                                       [this] (auto* r) { didAddPlaybackRegion (r); });
}

bool ARAPlaybackRenderer::removePlaybackRegion (ARAPlaybackRegion* region)
{
    // Removing a region that is not listed returns false without calling either hook.
    return detail::changeRendererList (playbackRegions, region, false, isPrepared(),
                                       [this] (auto* r) { willRemovePlaybackRegion (r); },
                                       [this] (auto* r) { didRemovePlaybackRegion (r); });
}
} // namespace ara
