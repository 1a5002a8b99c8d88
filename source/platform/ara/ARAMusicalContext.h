#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
struct ARAMusicalContextProperties
{
    ARAPropertyField<juce::String> name;
    juce::int32 orderIndex = 0;
    ARAPropertyField<ARAColor> color;
};

/** A host timeline (tempo, bar signatures, keys) that region sequences play in. Its content
    is read from the host through HostContentReader. Message thread.
*/
class ARAMusicalContext
{
public:
    using Properties = ARAMusicalContextProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARAMusicalContextListener;

    ARAMusicalContext (ARADocument* document, ARAHostRef hostRef);
    virtual ~ARAMusicalContext() = default;

    template <typename T = ARADocument>
    T* getDocument() const noexcept { return detail::castObject<T> (document); }

    ARAHostRef getHostRef() const noexcept { return hostRef; }
    const std::optional<juce::String>& getName() const noexcept { return name; }
    const std::optional<ARAColor>& getColor() const noexcept { return color; }
    juce::int32 getOrderIndex() const noexcept { return orderIndex; }

    /** The region sequences that play in this context, in the order they joined it. */
    template <typename T = ARARegionSequence>
    decltype(auto) getRegionSequences() const { return detail::castList<T> (regionSequences); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    ARADocument* document;
    ARAHostRef hostRef;
    std::optional<juce::String> name;
    std::optional<ARAColor> color;
    juce::int32 orderIndex = 0;
    std::vector<ARARegionSequence*> regionSequences;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAMusicalContext)
};
} // namespace ara
