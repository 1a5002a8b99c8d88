#pragma once

#include "platform/ara/ARAObjectList.h"
#include "platform/ara/ARARenderer.h"

namespace ara
{
class ARAPlaybackRegion;
class ARARegionSequence;
class DocumentController;

/** Renders editing feedback (the on-screen keyboard, say) for the regions and region
    sequences the host assigns. The output is added to the host's buffer. Assignment follows
    the playback renderer's rules.
*/
class ARAEditorRenderer : public ARARenderer
{
public:
    explicit ARAEditorRenderer (DocumentController* documentController);

    DocumentController* getDocumentController() const noexcept { return documentController; }

    template <typename T = ARAPlaybackRegion>
    decltype(auto) getPlaybackRegions() const { return detail::castList<T> (playbackRegions); }

    template <typename T = ARARegionSequence>
    decltype(auto) getRegionSequences() const { return detail::castList<T> (regionSequences); }

    /** Host calls, message thread, only while not prepared. */
    bool addPlaybackRegion (ARAPlaybackRegion* region);
    bool removePlaybackRegion (ARAPlaybackRegion* region);
    bool addRegionSequence (ARARegionSequence* sequence);
    bool removeRegionSequence (ARARegionSequence* sequence);

    virtual void willAddPlaybackRegion (ARAPlaybackRegion*) {}
    virtual void didAddPlaybackRegion (ARAPlaybackRegion*) {}
    virtual void willRemovePlaybackRegion (ARAPlaybackRegion*) {}
    virtual void didRemovePlaybackRegion (ARAPlaybackRegion*) {}
    virtual void willAddRegionSequence (ARARegionSequence*) {}
    virtual void didAddRegionSequence (ARARegionSequence*) {}
    virtual void willRemoveRegionSequence (ARARegionSequence*) {}
    virtual void didRemoveRegionSequence (ARARegionSequence*) {}

    /** Adds nothing and leaves the buffer as it is. */
    using ARARenderer::processBlock;
    bool processBlock (juce::AudioBuffer<float>&, juce::AudioProcessor::Realtime, const juce::AudioPlayHead::PositionInfo&) noexcept override
    {
        return true;
    }

private:
    DocumentController* documentController;
    std::vector<ARAPlaybackRegion*> playbackRegions;
    std::vector<ARARegionSequence*> regionSequences;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAEditorRenderer)
};
} // namespace ara
