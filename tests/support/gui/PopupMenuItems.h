#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** The accessibility handler of a shown menu's item with this text (the way a screen
    reader finds it), or null when the menu window has no such item. */
inline juce::AccessibilityHandler* findMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return handler;

        if (auto* inner = findMenuItem (*child, text))
            return inner;
    }

    return nullptr;
}

/** Chooses the item as a click would; false when the menu has no such item or it is
    disabled (a disabled item has nothing to press). */
inline bool chooseMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    auto* item = findMenuItem (menuWindow, text);
    return item != nullptr && item->getActions().invoke (juce::AccessibilityActionType::press);
}
} // namespace testsupport
