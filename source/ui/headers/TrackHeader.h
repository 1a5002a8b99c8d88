#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain titled header of the workspaces' header column. Message thread. */
class TrackHeader : public juce::Component
{
public:
    explicit TrackHeader (const juce::String& title);

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }

private:
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackHeader)
};
