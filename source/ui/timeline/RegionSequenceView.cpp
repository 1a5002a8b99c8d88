/*
 * Keeps one PlaybackRegionView per playback region of the host's region sequence, in an unordered
 * map keyed by region, and paints them along the row. The sequence's callbacks add or drop
 * painters as regions join or leave; the regions' own callbacks keep the cached end time current.
 * Each painter is matched by this row listening to its region, and every path that removes a
 * painter also removes that listener, so the two stay paired. Region callbacks must stop before a
 * region is destroyed, which is why willDestroyPlaybackRegion drops the painter first.
 */
#include "ui/timeline/RegionSequenceView.h"

#include "plugin/thumbnails/WaveformCache.h"
#include "ui/timeline/TimelineBlocks.h"

RegionSequenceView::RegionSequenceView (ara::ARAEditorView& view, ViewModel& model, ara::ARARegionSequence& sequence,
                                        juce::Colour rowColour, WaveformCache& cache)
    : editorView (view), viewModel (model), waveformCache (cache), regionSequence (sequence), colour (rowColour)
{
    // Listening starts before the initial scan, so no region added from here on goes unnoticed.
    regionSequence.addListener (this);

    for (auto* region : regionSequence.getPlaybackRegions())
        addRegionView (region);

    // Computed only after every painter exists, since the end time is read from the map's keys.
    endTime = computeEndTime();
    sendChangeMessage();
    viewModel.addListener (this);
}

RegionSequenceView::~RegionSequenceView()
{
    viewModel.removeListener (this);
    regionSequence.removeListener (this);

    // Painters still in the map are the regions this row listens to; each one is unhooked before
    // the map lets go of the painters.
    for (auto& entry : regionViews)
        entry.first->removeListener (this);

    regionViews.clear();
}

void RegionSequenceView::addRegionView (ara::ARAPlaybackRegion* region)
{
    // A second view for one region would paint it twice and listen to it twice.
    removeRegionView (region);
    regionViews[region] = std::make_unique<PlaybackRegionView> (editorView, *region, waveformCache, *this, colour);
    // Hooked only after removeRegionView has unhooked any earlier entry, so a region is listened
    // to at most once.
    region->addListener (this);
}

void RegionSequenceView::removeRegionView (ara::ARAPlaybackRegion* region)
{
    // Unhooks only regions that had a painter, so an unknown or already-removed region triggers no
    // removeListener call.
    if (regionViews.erase (region) > 0)
        region->removeListener (this);
}

PlaybackRegionView* RegionSequenceView::findRegionView (ara::ARAPlaybackRegion* region) const
{
    const auto found = regionViews.find (region);
    return found != regionViews.end() ? found->second.get() : nullptr;
}

double RegionSequenceView::computeEndTime() const
{
    // Starts at 0, so an empty row reports 0 and no region can pull the end below the timeline's
    // start.
    double end = 0.0;

    for (const auto& entry : regionViews)
        end = std::max (end, entry.first->getEndInPlaybackTime());

    return end;
}

void RegionSequenceView::updateEndTime()
{
    endTime = computeEndTime();
    sendChangeMessage();
}

juce::Rectangle<int> RegionSequenceView::getRegionArea (const ara::ARAPlaybackRegion& region) const
{
    return TimelineBlocks::getArea (region.getStartInPlaybackTime(), region.getEndInPlaybackTime(), getWidth(), getHeight(),
                                    viewModel.visibleLength);
}

void RegionSequenceView::paint (juce::Graphics& g)
{
    TimelineBlocks::paintShifted (g, getWidth(), viewModel, [this, &g]
    {
        for (const auto& entry : regionViews)
        {
            // Areas are in full-timeline pixels; paintShifted moves them to where the visible
            // range shows them.
            const auto area = getRegionArea (*entry.first);

            if (! area.isEmpty())
                entry.second->paint (g, area);
        }
    });
}

void RegionSequenceView::mouseMove (const juce::MouseEvent& event)
{
    panDrag.mouseMove (event);
}

void RegionSequenceView::mouseDown (const juce::MouseEvent& event)
{
    panDrag.mouseDown (event);
}

void RegionSequenceView::mouseDrag (const juce::MouseEvent& event)
{
    panDrag.mouseDrag (event);
}

void RegionSequenceView::mouseUp (const juce::MouseEvent& event)
{
    panDrag.mouseUp (event);
}

void RegionSequenceView::willUpdateRegionSequenceProperties (ara::ARARegionSequence*, const ara::ARARegionSequenceProperties* newProperties)
{
    // The notification comes before the change, so getColor still holds the old colour: a new
    // colour equal to the old one, or no colour at all in the update, causes no repaint.
    if (newProperties->color.has_value() && *newProperties->color != regionSequence.getColor())
        repaint();
}

void RegionSequenceView::willRemovePlaybackRegionFromRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion* region)
{
    // The painter and its listener go before the region leaves, and the end time is recomputed
    // without it.
    removeRegionView (region);
    updateEndTime();
    repaint();
}

void RegionSequenceView::didAddPlaybackRegionToRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion* region)
{
    addRegionView (region);
    updateEndTime();
}

// A region's start or length may have changed, so the row's end may have moved with it.
void RegionSequenceView::didUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*)
{
    updateEndTime();
}

void RegionSequenceView::willDestroyPlaybackRegion (ara::ARAPlaybackRegion* region)
{
    // The map must not keep a key to a region about to be destroyed, and the row must stop
    // listening to it.
    removeRegionView (region);
    updateEndTime();
}
