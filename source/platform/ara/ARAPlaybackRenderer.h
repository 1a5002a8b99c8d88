#pragma once

#include "platform/ara/ARAObjectList.h"
#include "platform/ara/ARARenderer.h"

namespace ara
{
class ARAPlaybackRegion;
class DocumentController;

/** Renders the playback regions the host assigns to one plug-in instance. The output
    replaces the host's buffer. The host assigns and removes regions on the message thread,
    only while the renderer is not prepared and never while it renders.
*/
class ARAPlaybackRenderer : public ARARenderer
{
public:
    explicit ARAPlaybackRenderer (DocumentController* documentController);

    DocumentController* getDocumentController() const noexcept { return documentController; }

    /** In the order the host assigned them; readable on the audio thread. */
    template <typename T = ARAPlaybackRegion>
    decltype(auto) getPlaybackRegions() const { return detail::castList<T> (playbackRegions); }

    /** Host: willAddPlaybackRegion, list change, didAddPlaybackRegion. False (and nothing
        happens) when the renderer is prepared or already has the region. */
    bool addPlaybackRegion (ARAPlaybackRegion* region);
    /** Host: willRemovePlaybackRegion, list change, didRemovePlaybackRegion. */
    bool removePlaybackRegion (ARAPlaybackRegion* region);

    virtual void willAddPlaybackRegion (ARAPlaybackRegion*) {}
    virtual void didAddPlaybackRegion (ARAPlaybackRegion*) {}
    virtual void willRemovePlaybackRegion (ARAPlaybackRegion*) {}
    virtual void didRemovePlaybackRegion (ARAPlaybackRegion*) {}

    using ARARenderer::processBlock;
    bool processBlock (juce::AudioBuffer<float>&, juce::AudioProcessor::Realtime, const juce::AudioPlayHead::PositionInfo&) noexcept override
    {
        return false;
    }

private:
    DocumentController* documentController;
    std::vector<ARAPlaybackRegion*> playbackRegions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAPlaybackRenderer)
};
} // namespace ara
