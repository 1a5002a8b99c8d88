#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** The components of that type under the root (the root too), depth first in child
    order. Only for components of this module: a type check across a plug-in module's
    boundary never matches. */
template <typename Type>
std::vector<Type*> findComponents (juce::Component& root)
{
    std::vector<Type*> found;

    if (auto* match = dynamic_cast<Type*> (&root))
        found.push_back (match);

    for (auto* child : root.getChildren())
    {
        const auto below = findComponents<Type> (*child);
        found.insert (found.end(), below.begin(), below.end());
    }

    return found;
}

/** The first component of that type under the root; null when there is none. */
template <typename Type>
Type* findComponent (juce::Component& root)
{
    const auto found = findComponents<Type> (root);
    return found.empty() ? nullptr : found.front();
}
} // namespace testsupport
