#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
struct ARAAudioModificationProperties
{
    ARAPropertyField<juce::String> name;
    juce::String persistentID;
};

/** The plug-in's edit state of one audio source; playback regions play it. Message thread.
*/
class ARAAudioModification
{
public:
    using Properties = ARAAudioModificationProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARAAudioModificationListener;

    /** optionalClone is the modification the host copied this one from, or null. */
    ARAAudioModification (ARAAudioSource* audioSource, ARAHostRef hostRef, const ARAAudioModification* optionalClone);
    virtual ~ARAAudioModification() = default;

    template <typename T = ARAAudioSource>
    T* getAudioSource() const noexcept { return detail::castObject<T> (audioSource); }

    ARAHostRef getHostRef() const noexcept { return hostRef; }
    const std::optional<juce::String>& getName() const noexcept { return name; }
    const juce::String& getPersistentID() const noexcept { return persistentID; }
    bool isDeactivatedForUndoHistory() const noexcept { return deactivatedForUndoHistory; }

    /** The modification's playback regions in the order they were created. */
    template <typename T = ARAPlaybackRegion>
    decltype(auto) getPlaybackRegions() const { return detail::castList<T> (playbackRegions); }

    /** Announces new content: queues a notice for the host's next model-update round when
        notifyARAHost is set, then calls didUpdateAudioModificationContent on the
        specialisation and the listeners at once. Never reaches doUpdateAudioSourceContent. */
    void notifyContentChanged (ARAContentUpdateScopes scopeFlags, bool notifyARAHost);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    ARAAudioSource* audioSource;
    ARAHostRef hostRef;
    std::optional<juce::String> name;
    juce::String persistentID;
    bool deactivatedForUndoHistory = false;
    std::vector<ARAPlaybackRegion*> playbackRegions;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAAudioModification)
};
} // namespace ara
