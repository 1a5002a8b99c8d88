#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

/** A layer the note editor draws over its piano-roll grid, known by its key: the track
    name, "|", the region's or clip's source key, ":" and the kind ("midi", "pitch",
    "spec" or "onset").

    Layers are built on worker threads and afterwards read on the message thread.
*/
class ViewableLayer
{
public:
    ViewableLayer (juce::String layerKey, int32_t layerColour)
        : key (std::move (layerKey)), colour (layerColour) {}

    virtual ~ViewableLayer() = default;

    /** Stores the layer colour (ARGB). */
    virtual void setColour (int32_t newColour) { colour = newColour; }

    /** The MIDI pitch of each image row; empty for layers without rows. */
    virtual const std::vector<int32_t>& getRowPitches() const { return rowPitches; }

    virtual bool isSpectrogram() const { return false; }

    /** The layer's image, or an empty pointer for layers that draw no image. */
    virtual std::shared_ptr<juce::Image> getImage (int32_t, double) { return {}; }

    /** Applies a track setting; returns true when the layer changed. */
    virtual bool setParameter (int32_t, float, std::string) { return false; }

    virtual void setPlaybackRange (double start, double end)
    {
        playbackStart = start;
        playbackEnd = end;
    }

    virtual void setSourceRange (double start, double end)
    {
        sourceStart = start;
        sourceEnd = end;
    }

    virtual void playbackRangeChanged (double, double start, double end) { setPlaybackRange (start, end); }
    virtual void sourceRangeChanged (double, double start, double end) { setSourceRange (start, end); }

    juce::String key;
    int32_t colour = -1;
    std::vector<int32_t> rowPitches;
    double playbackStart = 0.0, playbackEnd = 0.0;
    double sourceStart = 0.0, sourceEnd = 0.0;

protected:
    ViewableLayer (const ViewableLayer&) = default;
    ViewableLayer& operator= (const ViewableLayer&) = delete;
};
