/*
 * Computes and draws the vertical bar grid for a strip of the draw target. getLines asks the song
 * model for the beat markers across the area's time span and keeps the bar starts. It then splits
 * each bar into snap-grid cells, halving the number of cells until one cell is at least
 * minLineSpacing wide. Any view, play-head or song change repaints the whole target, and the next
 * paint computes the lines again.
 */
#include "noteeditor/ruler/BarLineDrawer.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

BarLineDrawer::BarLineDrawer (juce::Component* target, juce::Component* referenceComponent, ViewModel& model,
                              PlayHeadState& playHead, SongDataModel& song)
    : drawTarget (target), reference (referenceComponent), viewModel (&model), playHeadState (&playHead), songModel (&song)
{
    viewModel->addListener (this);
    playHeadState->addListener (this);
    songModel->addListener (this);
    updateColours();
}

BarLineDrawer::~BarLineDrawer()
{
    viewModel->removeListener (this);
    playHeadState->removeListener (this);
    songModel->removeListener (this);
}

void BarLineDrawer::updateColours()
{
    // The three strengths fade from bar lines to subdivisions, each step darker and more
    // transparent.
    const auto base = reference->findColour (ZernoLookAndFeel::barLineColourId);
    barColour = base.darker (0.4f).withAlpha (0.8f);
    beatColour = base.darker (0.6f).withAlpha (0.6f);
    subdivisionColour = base.darker (0.8f).withAlpha (0.4f);
}

std::vector<BarLineDrawer::Line> BarLineDrawer::getLines (juce::Rectangle<int> area) const
{
    std::vector<Line> lines;
    const auto visibleLength = viewModel->visibleLength;
    const auto refWidth = (double) reference->getWidth();

    // A view with no length or no width has no pixels to draw into.
    if (visibleLength <= 0.0 || refWidth <= 0.0)
        return lines;

    const auto visibleStart = viewModel->getVisibleTimeRange().getStart();
    std::vector<BeatMarker> markers;
    // The area's pixel edges are turned into times using the ruler's width, so the markers fetched
    // cover the area's columns.
    songModel->getBeatMarkers (area.getX() * visibleLength / refWidth + visibleStart,
                               area.getRight() * visibleLength / refWidth + visibleStart, true, true, markers);

    std::vector<const BeatMarker*> barStarts;

    for (const auto& marker : markers)
        if (marker.beatNumber == 1)
            barStarts.push_back (&marker);

    const auto gridLength = songModel->snapGridLength.value_or (4.0);
    const auto targetWidth = (double) drawTarget->getWidth();
    // Cells per bar, rounded: a 4-beat bar with a grid length of 0.5 has 8 cells, and with no grid
    // set (4.0) it has 1, which gives bar lines only.
    const auto cellsIn = [gridLength] (int beatsInBar) { return juce::roundToInt (beatsInBar / gridLength); };

    // Halve the grid's density until a cell is wide enough.
    int step = 1;

    if (barStarts.size() >= 2)
    {
        auto n = std::max (cellsIn (barStarts[0]->beatsInBar), 1);
        const auto barPixels = targetWidth * (barStarts[1]->time - barStarts[0]->time);

        // The first bar's width decides the thinning for every bar: with 800 pixels, a 2 s bar and
        // 20 s visible, 8 cells are 10 pixels wide, so n becomes 4 and step 2, giving 20-pixel
        // cells.
        while (n > 1 && barPixels / (n * visibleLength) < minLineSpacing)
        {
            n /= 2;
            step *= 2;
        }
    }

    // Relative to the visible start, so the lines sit under the ruler's bars whatever the area.
    const auto offset = targetWidth * visibleStart / visibleLength;
    const auto xOf = [&] (double t) { return (float) (refWidth * t / visibleLength - offset); };
    const BeatMarker* previous = nullptr;

    for (const auto* bar : barStarts)
    {
        const auto x = xOf (bar->time);
        lines.push_back ({ x, barColour });

        if (previous != nullptr)
        {
            const auto beats = std::max (previous->beatsInBar, 1);
            const auto count = cellsIn (beats) / step;
            const auto previousX = xOf (previous->time);

            for (int k = 1; k < count; ++k)
            {
                // A line is a subdivision only when the bar has more cells than beats: 8 cells in
                // 4 beats make odd k subdivisions and even k beat lines.
                const auto subdivision = count > beats && k % (count / beats) != 0;
                lines.push_back ({ (float) k * (x - previousX) / (float) count + previousX,
                                   subdivision ? subdivisionColour : beatColour });
            }
        }

        previous = bar;
    }

    return lines;
}

void BarLineDrawer::drawBarLines (juce::Graphics& g, juce::Rectangle<int> area) const
{
    for (const auto& line : getLines (area))
    {
        g.setColour (line.colour);
        // A half-pixel-wide line centred on x, starting one pixel below the top of the area.
        g.fillRect (juce::Rectangle<float> (line.x - 0.25f, (float) area.getY() + 1.0f, 0.5f, (float) area.getHeight()));
    }
}

void BarLineDrawer::visibleTimeRangeChanged (juce::Range<double>)
{
    repaintTarget();
}

void BarLineDrawer::repaintRequested()
{
    repaintTarget();
}

void BarLineDrawer::songTimelineChanged()
{
    repaintTarget();
}

void BarLineDrawer::songDataChanged()
{
    // The snap grid sets the subdivision lines.
    repaintTarget();
}

void BarLineDrawer::repaintTarget()
{
    drawTarget->repaint();
}
