#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The property rows handed to a PropertyGroupComponent, which takes them over. */
struct PropertyListBuilder
{
    void add (juce::PropertyComponent* row) { rows.add (row); }

    juce::OwnedArray<juce::PropertyComponent> rows;
};
