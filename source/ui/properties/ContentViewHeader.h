#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title bar over a content view, in a darker shade of the accent colour. Message
    thread only. */
class ContentViewHeader : public juce::Component
{
public:
    explicit ContentViewHeader (const juce::String& title = {});

    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentViewHeader)
};
