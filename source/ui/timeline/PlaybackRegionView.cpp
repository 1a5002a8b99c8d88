/*
 * Paints one ARA playback region into its row: a fill colour, the audio source's waveform over the
 * region's span, the region's name and a selection frame. The constructor registers with the
 * source's thumbnail, the audio source, the region and the editor view, and the destructor removes
 * all four. Each callback repaints the owning row when something visible may have changed.
 * Selection is not set from outside; it follows the editor view's selection.
 */
#include "ui/timeline/PlaybackRegionView.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARARegionSequence.h"
#include "plugin/thumbnails/WaveformCache.h"
#include "ui/timeline/RegionSequenceView.h"
#include "ui/timeline/TimelineBlocks.h"

#include <algorithm>

namespace
{
/** Colours darker than this cannot show a waveform drawn in a darker shade of them. */
constexpr int minBrightness = 40;
constexpr juce::uint32 fallbackColour = 0xffc9ac5c;
} // namespace

PlaybackRegionView::PlaybackRegionView (ara::ARAEditorView& view, ara::ARAPlaybackRegion& playbackRegion, WaveformCache& cache,
                                        RegionSequenceView& row, juce::Colour colour)
    : editorView (view), region (playbackRegion), waveformCache (cache), owner (row), defaultColour (colour)
{
    // The thumbnail is made here, so paint and the destructor only ever look it up.
    auto* source = getAudioSource();
    waveformCache.getOrCreateThumbnail (source).addChangeListener (this);
    source->addListener (this);
    region.addListener (this);
    editorView.addListener (this);
}

PlaybackRegionView::~PlaybackRegionView()
{
    auto* source = getAudioSource();

    // Looked up, never made: a reader made here could reach a source being destroyed.
    if (auto* thumbnail = waveformCache.findThumbnail (source))
        thumbnail->removeChangeListener (this);

    source->removeListener (this);
    region.removeListener (this);
    editorView.removeListener (this);
}

ara::ARAAudioSource* PlaybackRegionView::getAudioSource() const
{
    return region.getAudioModification()->getAudioSource();
}

juce::Colour PlaybackRegionView::getBaseColour() const
{
    auto colour = defaultColour;

    // The region's own colour wins over the sequence colour, which wins over the row's default.
    if (const auto& own = region.getColor())
        colour = own->toColour();
    else if (auto* sequence = region.getRegionSequence(); sequence != nullptr && sequence->getColor().has_value())
        colour = sequence->getColor()->toColour();

    // Weighted brightness of the three channels; e.g. pure blue (0,0,255) gives 29, below 40, so
    // the fallback is used, while pure red gives 76 and is kept.
    const auto brightness = (int) (0.299 * colour.getRed() + 0.587 * colour.getGreen() + 0.114 * colour.getBlue());
    return brightness < minBrightness ? juce::Colour (fallbackColour) : colour;
}

juce::String PlaybackRegionView::getDisplayName() const
{
    // The name comes from the region, else its audio modification, else the audio source, and is
    // empty when none of them has one.
    if (const auto& name = region.getName())
        return *name;

    auto* modification = region.getAudioModification();

    if (const auto& name = modification->getName())
        return *name;

    return getAudioSource()->getName().value_or (juce::String());
}

void PlaybackRegionView::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto base = getBaseColour();

    if (selected)
        base = TimelineBlocks::selectedFill (base);

    g.setColour (base);
    g.fillRect (area);

    auto* source = getAudioSource();
    g.setColour (TimelineBlocks::waveformColour (base));

    // Without sample access no waveform is drawn; the notice is written in the waveform colour
    // instead.
    if (source->isSampleAccessEnabled())
    {
        // A missing thumbnail leaves just the fill. The region's span in modification time, start
        // to end, is stretched over the area.
        if (auto* thumbnail = waveformCache.findThumbnail (source))
            thumbnail->drawChannels (g, area, region.getStartInAudioModificationTime(), region.getEndInAudioModificationTime(), 1.0f);
    }
    else
    {
        g.setFont (12.0f);
        g.drawText (accessDisabledText, area, juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0xe6ffffff));
    g.setFont (12.0f);
    g.drawText (getDisplayName(), area, juce::Justification::topLeft, true);

    if (selected)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (area, 2);
    }
    else
    {
        g.setColour (juce::Colours::black);
        g.drawRect (area, 1);
    }
}

void PlaybackRegionView::repaintOwner()
{
    owner.repaint();
}

void PlaybackRegionView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaintOwner();
}

void PlaybackRegionView::didEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool)
{
    repaintOwner();
}

void PlaybackRegionView::willUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*, const ara::ARAPlaybackRegionProperties* newProperties)
{
    // Runs before the change, so region still holds the old values to compare against. E.g. a
    // start moved from 4 to 6 seconds repaints, but a resend of identical values does not.
    const auto nameChanged = newProperties->name.has_value() && *newProperties->name != region.getName();
    const auto colourChanged = newProperties->color.has_value() && *newProperties->color != region.getColor();

    if (nameChanged || colourChanged)
        repaintOwner();

    if (newProperties->startInPlaybackTime != region.getStartInPlaybackTime()
        || newProperties->durationInPlaybackTime != region.getDurationInPlaybackTime())
        repaintOwner();
}

void PlaybackRegionView::didUpdatePlaybackRegionContent (ara::ARAPlaybackRegion*, ara::ARAContentUpdateScopes)
{
    repaintOwner();
}

void PlaybackRegionView::onNewSelection (const ara::ARAViewSelection& selection)
{
    const auto& regions = selection.getPlaybackRegions();
    // The region counts as selected when its address is among the selection's regions; the row is
    // repainted only when that state flips.
    const auto nowSelected = std::find (regions.begin(), regions.end(), &region) != regions.end();

    if (nowSelected != selected)
    {
        selected = nowSelected;
        repaintOwner();
    }
}
