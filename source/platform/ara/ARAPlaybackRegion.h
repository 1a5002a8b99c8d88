#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
struct ARAPlaybackRegionProperties
{
    ARAPlaybackTransformationFlags transformationFlags = noPlaybackTransformations;
    double startInModificationTime = 0.0;
    double durationInModificationTime = 0.0;
    double startInPlaybackTime = 0.0;
    double durationInPlaybackTime = 0.0;
    ARARegionSequence* regionSequence = nullptr;
    ARAPropertyField<juce::String> name;
    ARAPropertyField<ARAColor> color;
};

/** A section of an audio modification placed on the host's timeline. The time accessors
    may be read on the audio thread while the host is not editing; the rest is message
    thread.
*/
class ARAPlaybackRegion
{
public:
    using Properties = ARAPlaybackRegionProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARAPlaybackRegionListener;

    ARAPlaybackRegion (ARAAudioModification* audioModification, ARAHostRef hostRef);
    virtual ~ARAPlaybackRegion() = default;

    template <typename T = ARAAudioModification>
    T* getAudioModification() const noexcept { return detail::castObject<T> (audioModification); }

    /** The sequence the region lies in; null when it lies in none. */
    template <typename T = ARARegionSequence>
    T* getRegionSequence() const noexcept { return detail::castObject<T> (regionSequence); }

    ARAHostRef getHostRef() const noexcept { return hostRef; }
    const std::optional<juce::String>& getName() const noexcept { return name; }
    const std::optional<ARAColor>& getColor() const noexcept { return color; }
    ARAPlaybackTransformationFlags getTransformationFlags() const noexcept { return transformationFlags; }

    double getStartInPlaybackTime() const noexcept    { return startInPlaybackTime; }
    double getDurationInPlaybackTime() const noexcept { return durationInPlaybackTime; }
    double getEndInPlaybackTime() const noexcept      { return startInPlaybackTime + durationInPlaybackTime; }
    double getStartInAudioModificationTime() const noexcept    { return startInModificationTime; }
    double getDurationInAudioModificationTime() const noexcept { return durationInModificationTime; }
    double getEndInAudioModificationTime() const noexcept      { return startInModificationTime + durationInModificationTime; }

    /** Time the region sounds before its start and after its end; none in this system. */
    double getHeadTime() const noexcept { return 0.0; }
    double getTailTime() const noexcept { return 0.0; }

    /** As ARAAudioModification::notifyContentChanged, with didUpdatePlaybackRegionContent. */
    void notifyContentChanged (ARAContentUpdateScopes scopeFlags, bool notifyARAHost);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    ARAAudioModification* audioModification;
    ARAHostRef hostRef;
    ARARegionSequence* regionSequence = nullptr;
    std::optional<juce::String> name;
    std::optional<ARAColor> color;
    ARAPlaybackTransformationFlags transformationFlags = noPlaybackTransformations;
    double startInModificationTime = 0.0;
    double durationInModificationTime = 0.0;
    double startInPlaybackTime = 0.0;
    double durationInPlaybackTime = 0.0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAPlaybackRegion)
};
} // namespace ara
