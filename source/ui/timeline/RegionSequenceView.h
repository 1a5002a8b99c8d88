#pragma once

#include "noteeditor/viewmodel/ViewModel.h"
#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARARegionSequence.h"
#include "ui/timeline/PlaybackRegionView.h"
#include "ui/widgets/PanDragHelper.h"

#include <memory>
#include <unordered_map>

class WaveformCache;

/** The row of the ARA workspace that shows the edited track's audio: every playback
    region of one host region sequence at its place on the song timeline. It keeps one
    painter per region in step with the host's model, tells its listeners (through change
    messages) when the end of its last region moved, and pans the view on the pan gesture.
    Message thread only.
*/
class RegionSequenceView : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public ViewModel::Listener,
                           public ara::ARARegionSequenceListener,
                           public ara::ARAPlaybackRegionListener
{
public:
    /** All borrowed; colour is the row's, for regions and sequences without one. */
    RegionSequenceView (ara::ARAEditorView& editorView, ViewModel& viewModel, ara::ARARegionSequence& regionSequence,
                        juce::Colour colour, WaveformCache& waveformCache);
    ~RegionSequenceView() override;

    /** The largest end of the row's regions in playback seconds; 0 without regions. */
    double getEndTime() const noexcept { return endTime; }

    /** Recomputes the end time and sends a change message. */
    void updateEndTime();

    /** The painter of one of the row's regions, or null. */
    PlaybackRegionView* findRegionView (ara::ARAPlaybackRegion* region) const;
    int getNumRegionViews() const noexcept { return (int) regionViews.size(); }

    /** The rectangle a region is painted into, in whole pixels on the timeline (the row's
        drawing is shifted to the visible start); empty when the region is narrower than a
        pixel or the view has no length. */
    juce::Rectangle<int> getRegionArea (const ara::ARAPlaybackRegion& region) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void willUpdateRegionSequenceProperties (ara::ARARegionSequence*, const ara::ARARegionSequenceProperties* newProperties) override;
    void willRemovePlaybackRegionFromRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion* region) override;
    void didAddPlaybackRegionToRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion* region) override;
    void didUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*) override;
    void willDestroyPlaybackRegion (ara::ARAPlaybackRegion* region) override;

    void addRegionView (ara::ARAPlaybackRegion* region);
    void removeRegionView (ara::ARAPlaybackRegion* region);
    double computeEndTime() const;

    ara::ARAEditorView& editorView;
    ViewModel& viewModel;
    WaveformCache& waveformCache;
    ara::ARARegionSequence& regionSequence;
    juce::Colour colour;
    std::unordered_map<ara::ARAPlaybackRegion*, std::unique_ptr<PlaybackRegionView>> regionViews;
    double endTime = 0.0;
    PanDragHelper panDrag { *this, viewModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionSequenceView)
};
