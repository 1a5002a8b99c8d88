#pragma once

#include "plugin/logging/Logging.h"

#include <algorithm>
#include <vector>

namespace ara::detail
{
/** The host's assignment of objects to a renderer, with the checks every renderer makes:
    nothing changes while the renderer is prepared, and an object is listed once. */
template <typename Object, typename WillChange, typename DidChange>
bool changeRendererList (std::vector<Object*>& list, Object* object, bool add, bool rendererIsPrepared,
                         WillChange&& willChange, DidChange&& didChange)
{
    const auto found = std::find (list.begin(), list.end(), object);

    if (object == nullptr || rendererIsPrepared || (found != list.end()) == add)
    {
        logLine ("ERROR ARA host changed a renderer's objects while it was prepared, or twice");
        return false;
    }

    willChange (object);

    if (add)
        list.push_back (object);
    else
        list.erase (std::find (list.begin(), list.end(), object));

    didChange (object);
    return true;
}
} // namespace ara::detail
