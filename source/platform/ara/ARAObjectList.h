#pragma once

#include <juce_core/juce_core.h>

#include <type_traits>
#include <vector>

namespace ara::detail
{
/** Returns an object list as the type a caller asks for. Asking for the stored base type
    gives the list itself by reference (no allocation, usable on the audio thread); asking
    for a derived type gives a new list of cast pointers (message thread). */
template <typename Wanted, typename Stored>
decltype(auto) castList (const std::vector<Stored*>& list)
{
    if constexpr (std::is_same_v<std::remove_const_t<Wanted>, Stored>)
    {
        return (list);
    }
    else
    {
        static_assert (std::is_base_of_v<Stored, Wanted>);
        std::vector<Wanted*> result;
        result.reserve (list.size());

        for (auto* object : list)
        {
            jassert (dynamic_cast<Wanted*> (object) != nullptr);
            result.push_back (static_cast<Wanted*> (object));
        }

        return result;
    }
}

/** Casts one object pointer to the type a caller asks for. */
template <typename Wanted, typename Stored>
Wanted* castObject (Stored* object) noexcept
{
    jassert (object == nullptr || dynamic_cast<Wanted*> (object) != nullptr);
    return static_cast<Wanted*> (object);
}
} // namespace ara::detail
