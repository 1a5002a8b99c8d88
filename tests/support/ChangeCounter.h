#pragma once

#include <juce_events/juce_events.h>

namespace testsupport
{
/** Counts the change messages a broadcaster sends it. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};
} // namespace testsupport
