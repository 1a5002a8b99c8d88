#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that shows the state of something it observes (an analysis, a task) and
    can be placed on any site that shows such components. Message thread only.
*/
class GuiAttachment : public juce::Component
{
public:
    using juce::Component::Component;
};
