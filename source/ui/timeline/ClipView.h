#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ClipThumbnailCache;
class TrackView;

/** Paints one captured clip into its track row: a block in the track's colour with the
    waveform of the clip's WAV file, the word "CLIP" and a frame that marks the selection.
    Not a component: the row owns it and hands it the rectangle to paint. It repaints the
    row as its waveform loads. Message thread only.
*/
class ClipView : public juce::ChangeListener,
                 public juce::SettableTooltipClient
{
public:
    /** path is the clip file's full path, the key of its thumbnail in the cache; sourceKey is
        the file's name as the pitch model's layer key holds it; start and end are song
        seconds. The cache and the owner are borrowed.

        A key that is not a plain file name gets no file at all: it comes from a saved
        project, and must not reach outside the capture folder.
    */
    ClipView (const juce::String& path, const juce::String& sourceKey, double start, double end,
              ClipThumbnailCache& cache, TrackView& owner, juce::Colour colour);
    ~ClipView() override;

    void paint (juce::Graphics& g, juce::Rectangle<int> area);

    /** Empty when the key names no file in the capture folder. */
    const juce::String& getPath() const noexcept { return path; }
    const juce::String& getSourceKey() const noexcept { return sourceKey; }
    double getStart() const noexcept { return start; }
    double getEnd() const noexcept { return end; }

    bool isSelected() const noexcept { return selected; }

    juce::Colour getColour() const noexcept { return colour; }

    /** Stores the colour; true when it changed, so the caller knows to repaint the row. */
    bool setColour (juce::Colour newColour) noexcept;

    /** Stores the flag; true when it changed, so the caller knows to repaint the row. */
    bool setSelected (bool shouldBeSelected) noexcept;

    /** Whether the clip's file was read as audio (it has channels), so its waveform shows. */
    bool hasAudio() const;

    /** Reads the clip's file again when its audio was not found, so that a file put back
        shows its waveform instead of the notice. */
    void reloadMissingAudio();

    static constexpr const char* notFoundText = "Captured Audio not found";
    static constexpr const char* labelText = "CLIP";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::String path, sourceKey;
    double start = 0.0, end = 0.0;
    ClipThumbnailCache& cache;
    TrackView& owner;
    bool selected = false;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipView)
};
