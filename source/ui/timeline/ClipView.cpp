/*
 * Draws one captured clip into a rectangle handed in by its track row, and listens to the clip's
 * thumbnail in a shared cache. The path is kept only when the key is a plain file name. With an
 * empty path no thumbnail is made, hasAudio is false and the not-found notice is painted. Each
 * change broadcast from the thumbnail repaints the whole owning row, and the destructor
 * unregisters and asks the cache to remove the thumbnail.
 */
#include "ui/timeline/ClipView.h"

#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/thumbnails/ClipThumbnailCache.h"
#include "ui/timeline/TimelineBlocks.h"
#include "ui/timeline/TrackView.h"

ClipView::ClipView (const juce::String& clipPath, const juce::String& key, double clipStart, double clipEnd,
                    ClipThumbnailCache& thumbnailCache, TrackView& row, juce::Colour trackColour)
    : path (NonAraGlobalState::isPlainFileName (key) ? clipPath : juce::String()),
      sourceKey (key),
      start (clipStart),
      end (clipEnd),
      cache (thumbnailCache),
      owner (row),
      colour (trackColour)
{
    // Registers at once, so every change of the thumbnail from now on repaints the row.
    if (path.isNotEmpty())
        cache.getOrCreateThumbnail (path).addChangeListener (this);
}

ClipView::~ClipView()
{
    if (path.isEmpty())
        return;

    if (auto* thumbnail = cache.findThumbnail (path))
        thumbnail->removeChangeListener (this);

    cache.removeThumbnail (path);
}

bool ClipView::setSelected (bool shouldBeSelected) noexcept
{
    if (selected == shouldBeSelected)
        return false;

    selected = shouldBeSelected;
    return true;
}

bool ClipView::hasAudio() const
{
    // Looked up on each use: the cache owns the thumbnail and may have dropped it.
    const auto* thumbnail = path.isNotEmpty() ? cache.findThumbnail (path) : nullptr;
    return thumbnail != nullptr && thumbnail->getNumChannels() > 0;
}

void ClipView::reloadMissingAudio()
{
    if (path.isNotEmpty() && ! hasAudio())
        cache.reloadThumbnail (path);
}

void ClipView::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto base = selected ? TimelineBlocks::selectedFill (colour) : colour;
    const auto label = juce::Colour (0xe6ffffff);

    g.setColour (base);
    g.fillRect (area);

    if (hasAudio())
    {
        g.setColour (TimelineBlocks::waveformColour (base));
        // The clip's length, end minus start seconds from the file's beginning, is stretched over
        // the area; e.g. a clip from 12.0 to 15.5 draws file seconds 0 to 3.5.
        cache.findThumbnail (path)->drawChannels (g, area, 0.0, end - start, 1.0f);
    }
    else
    {
        // Refills with the plain track colour, so a selected clip without audio loses its tint and
        // only its frame marks the selection.
        g.setColour (colour);
        g.fillRect (area);
        g.setColour (label);
        g.setFont (16.0f);
        g.drawFittedText (notFoundText, area, juce::Justification::centred, 1);
    }

    g.setColour (label);
    g.setFont (12.0f);
    g.drawText (labelText, area, juce::Justification::topLeft, true);

    // A selected clip gets a 2-pixel white frame; otherwise the frame is 1 pixel, slightly
    // brighter than the fill.
    if (selected)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (area, 2);
    }
    else
    {
        g.setColour (base.brighter (0.4f));
        g.drawRect (area, 1);
    }
}

void ClipView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    owner.repaint();
}

bool ClipView::setColour (juce::Colour newColour) noexcept
{
    if (newColour == colour)
        return false;

    colour = newColour;
    return true;
}
