#pragma once

#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARAPlaybackRegion.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RegionSequenceView;
class WaveformCache;

/** Paints one host playback region into its region row: a block in the region's colour
    with its source's waveform, its name and a frame that marks the host's selection.
    Not a component: the row owns it and hands it the rectangle to paint. It repaints the
    row when the region, its audio or the host's selection changes. Message thread only.
*/
class PlaybackRegionView : public juce::ChangeListener,
                           public juce::SettableTooltipClient,
                           public ara::ARAAudioSourceListener,
                           public ara::ARAPlaybackRegionListener,
                           public ara::ARAEditorView::Listener
{
public:
    /** All borrowed; defaultColour is the row's, used when neither the region nor its
        sequence has a colour. */
    PlaybackRegionView (ara::ARAEditorView& editorView, ara::ARAPlaybackRegion& region, WaveformCache& waveformCache,
                        RegionSequenceView& owner, juce::Colour defaultColour);
    ~PlaybackRegionView() override;

    void paint (juce::Graphics& g, juce::Rectangle<int> area);

    /** The region is in the host's current selection. */
    bool isSelected() const noexcept { return selected; }

    /** The fill colour before selection: the region's, its sequence's or the default,
        with colours too dark to show a waveform replaced. */
    juce::Colour getBaseColour() const;

    ara::ARAPlaybackRegion& getRegion() const noexcept { return region; }

    /** What replaces the waveform while the host keeps the samples to itself. */
    static constexpr const char* accessDisabledText = "Audio Access Disabled";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void didEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool) override;
    void willUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*, const ara::ARAPlaybackRegionProperties* newProperties) override;
    void didUpdatePlaybackRegionContent (ara::ARAPlaybackRegion*, ara::ARAContentUpdateScopes) override;
    void onNewSelection (const ara::ARAViewSelection& selection) override;

    ara::ARAAudioSource* getAudioSource() const;
    juce::String getDisplayName() const;
    void repaintOwner();

    ara::ARAEditorView& editorView;
    ara::ARAPlaybackRegion& region;
    WaveformCache& waveformCache;
    RegionSequenceView& owner;
    bool selected = false;
    juce::Colour defaultColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackRegionView)
};
