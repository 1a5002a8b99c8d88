#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** How many menus, alerts and dialogs are modal now: a test's windows close with it. */
inline int numModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace testsupport
