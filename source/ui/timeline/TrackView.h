#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "platform/ScopedPopupMenu.h"
#include "ui/timeline/ClipView.h"
#include "ui/widgets/PanDragHelper.h"

#include <memory>
#include <vector>

/** The row of the non-ARA workspace that shows one track's captured clips at their place
    on the song timeline. Clicks select clips, a right click offers to delete the selected
    ones (their layers leave the pitch model; the files stay on disk), and the row pans the
    view on the pan gesture. It tells its listeners (through change messages) when the end
    of its last clip moved. Message thread only.
*/
class TrackView : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public ViewModel::Listener,
                  public PitchModel::Listener
{
public:
    /** The models are borrowed; colour is the clips' colour. */
    TrackView (const juce::String& trackName, ViewModel& viewModel, PitchModel& pitchModel, juce::Colour colour);
    ~TrackView() override;

    const juce::String& getTrackName() const noexcept { return trackName; }
    juce::Colour getColour() const noexcept { return colour; }

    /** The colour of the row and of every clip in it; repaints when a clip changed. */
    void setColour (juce::Colour newColour);

    /** The largest end of the row's clips in song seconds; 0 without clips. */
    double getEndTime() const noexcept { return endTime; }

    /** Recomputes the end time and sends a change message. */
    void updateEndTime();

    /** Appends a clip's painter, made for this row. One per source key: a second painter of
        a key would share its thumbnail, which the first one to go destroys, so ask
        hasClipView first. The caller then updates the end time and repaints.
    */
    void addClipView (std::unique_ptr<ClipView> clipView);

    /** Whether a clip of that source key is in the row. */
    bool hasClipView (const juce::String& sourceKey) const;

    int getNumClipViews() const noexcept { return (int) clipViews.size(); }
    ClipView& getClipView (int index) const { return *clipViews[(size_t) index]; }

    /** Removes the selected clips' layers from the pitch model, which takes their painters
        out of this row and their clips out of the document.
    */
    void deleteSelectedClips();

    /** The rectangle a clip is painted into (see TimelineBlocks::getArea). */
    juce::Rectangle<int> getClipArea (const ClipView& clipView) const;

    /** The ids of the clip menu's items. */
    enum ClipMenuItems
    {
        clipMenuTitleItem = 1,
        deleteClipsItem = 2
    };

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void layerRemoved (const juce::String& group, const juce::String& source) override;

    ClipView* findClipAt (double time) const;
    void select (ClipView& clipView);
    void deselectAll();
    void showClipMenu();
    double computeEndTime() const;

    std::vector<std::unique_ptr<ClipView>> clipViews;
    juce::String trackName;
    ViewModel& viewModel;
    PitchModel& pitchModel;
    double endTime = 0.0;
    juce::Colour colour;
    PanDragHelper panDrag { *this, viewModel };
    ScopedPopupMenu clipMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackView)
};
