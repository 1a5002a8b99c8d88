#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A question with the buttons "Yes" (result 1) and "No" (result 0): the options the
    newer framework makes with MessageBoxOptions::makeOptionsYesNo. */
inline juce::MessageBoxOptions makeOptionsYesNo (juce::MessageBoxIconType iconType, const juce::String& title,
                                                 const juce::String& message,
                                                 juce::Component* associatedComponent = nullptr)
{
    return juce::MessageBoxOptions()
        .withIconType (iconType)
        .withTitle (title)
        .withMessage (message)
        .withButton ("Yes")
        .withButton ("No")
        .withAssociatedComponent (associatedComponent);
}
