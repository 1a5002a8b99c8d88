#pragma once

#include "plugin/processor/PlayHeadState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark cover over the non-ARA workspace's content while the user is asked to capture
    audio or a capture runs: the steps to take, or the capture's state in large letters and,
    once the host has played during the capture, a busy bar until the host leaves the
    captured pass of the song. The workspace shows and hides it and sets its flags; the
    host's transport moves it on by itself. Message thread only.
*/
class CaptureAudioOverlay : public juce::Component,
                            public PlayHeadState::Listener
{
public:
    /** Borrowed; the overlay listens to it for its whole life. */
    explicit CaptureAudioOverlay (PlayHeadState& playHeadState);
    ~CaptureAudioOverlay() override;

    /** Every new capture state begins before any jump of the host. */
    void setCapturing (bool isCapturing) noexcept
    {
        capturing = isCapturing;
        hostJumped = false;
    }

    bool isCapturing() const noexcept { return capturing; }

    /** The host jumped away from the captured pass, so the capture takes nothing more:
        the overlay says so, without the busy bar.
    */
    void showHostJumped();
    bool hasHostJumped() const noexcept { return hostJumped; }

    /** Whether the host played since the overlay was last set up. */
    void setHasPlayed (bool played) noexcept { hasPlayed = played; }
    bool getHasPlayed() const noexcept { return hasPlayed; }

    /** Adds or removes the busy bar; nothing while the overlay is hidden. */
    void showBusyBar (bool show);
    bool isBusyBarShown() const noexcept { return busyBar.getParentComponent() == this; }
    juce::Rectangle<int> getBusyBarBounds() const noexcept { return busyBar.getBounds(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A host start while shown marks the capture as played; a stop changes nothing. */
    void playStateChanged (bool playing) override;

private:
    void paintInstructions (juce::Graphics& g);
    void paintCaptureState (juce::Graphics& g, const juce::String& headline, const juce::String& hint);
    juce::Rectangle<int> getBusyBarArea() const;

    PlayHeadState& playHead;
    bool capturing = false;
    bool hasPlayed = false;
    bool hostJumped = false;

    // Below 0 the framework draws a busy bar that moves without end.
    double progress = -1.0;
    juce::ProgressBar busyBar { progress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureAudioOverlay)
};
