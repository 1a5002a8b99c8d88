#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
struct ARARegionSequenceProperties
{
    ARAPropertyField<juce::String> name;
    juce::int32 orderIndex = 0;
    ARAMusicalContext* musicalContext = nullptr;
    ARAPropertyField<ARAColor> color;
};

/** A host track: an ordered set of playback regions in one musical context. Message thread,
    except getPlaybackRegions, which renderers may read on the audio thread while the host
    is not editing.
*/
class ARARegionSequence
{
public:
    using Properties = ARARegionSequenceProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARARegionSequenceListener;

    ARARegionSequence (ARADocument* document, ARAHostRef hostRef);
    virtual ~ARARegionSequence() = default;

    template <typename T = ARADocument>
    T* getDocument() const noexcept { return detail::castObject<T> (document); }

    template <typename T = ARAMusicalContext>
    T* getMusicalContext() const noexcept { return detail::castObject<T> (musicalContext); }

    ARAHostRef getHostRef() const noexcept { return hostRef; }
    const std::optional<juce::String>& getName() const noexcept { return name; }
    const std::optional<ARAColor>& getColor() const noexcept { return color; }
    juce::int32 getOrderIndex() const noexcept { return orderIndex; }

    /** The sequence's playback regions in the order they were added to it. */
    template <typename T = ARAPlaybackRegion>
    decltype(auto) getPlaybackRegions() const { return detail::castList<T> (playbackRegions); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    ARADocument* document;
    ARAHostRef hostRef;
    std::optional<juce::String> name;
    std::optional<ARAColor> color;
    juce::int32 orderIndex = 0;
    ARAMusicalContext* musicalContext = nullptr;
    std::vector<ARAPlaybackRegion*> playbackRegions;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARARegionSequence)
};
} // namespace ara
