#pragma once

#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A section-title row: its text in the accent colour on the panel background, over
    the whole row. Message thread only. */
class ZernoLabelPropertyComponent : public juce::PropertyComponent
{
public:
    ZernoLabelPropertyComponent (ZernoLookAndFeel& colourSource, const juce::String& text, const juce::Font& font,
                                 juce::Justification justification);
    ~ZernoLabelPropertyComponent() override;

    juce::Label& getLabel() noexcept { return label; }

    void resized() override;
    void refresh() override {}
    void lookAndFeelChanged() override;

private:
    /** The row's own look-and-feel: no property label (the label child shows the text). */
    class LabelLookAndFeel : public ZernoLookAndFeel
    {
    public:
        void drawPropertyComponentLabel (juce::Graphics&, int, int, juce::PropertyComponent&) override {}
    };

    void applyColours();

    ZernoLookAndFeel& colours;
    LabelLookAndFeel labelLookAndFeel;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoLabelPropertyComponent)
};
