#pragma once

#include "platform/ara/ARAAnalysisProgressTracker.h"
#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
struct ARAAudioSourceProperties
{
    ARAPropertyField<juce::String> name;
    juce::String persistentID;
    juce::int64 sampleCount = 0;
    double sampleRate = 44100.0;
    juce::int32 channelCount = 1;
    bool merits64BitSamples = false;
};

/** A piece of host audio that the plug-in may read through HostAudioReader while sample
    access is enabled. Message thread, except where noted.
*/
class ARAAudioSource
{
public:
    using Properties = ARAAudioSourceProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARAAudioSourceListener;

    ARAAudioSource (ARADocument* document, ARAHostRef hostRef);
    virtual ~ARAAudioSource() = default;

    template <typename T = ARADocument>
    T* getDocument() const noexcept { return detail::castObject<T> (document); }

    ARAHostRef getHostRef() const noexcept { return hostRef; }
    const std::optional<juce::String>& getName() const noexcept { return name; }
    const juce::String& getPersistentID() const noexcept { return persistentID; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Never negative: a negative count from the host reads as 0. */
    juce::int64 getSampleCount() const noexcept { return sampleCount; }
    int getChannelCount() const noexcept { return channelCount; }
    bool merits64BitSamples() const noexcept { return merits64Bit; }

    /** Any thread. */
    bool isSampleAccessEnabled() const noexcept { return sampleAccessEnabled.load (std::memory_order_acquire); }
    bool isDeactivatedForUndoHistory() const noexcept { return deactivatedForUndoHistory; }

    /** The source's audio modifications in the order they were created. */
    template <typename T = ARAAudioModification>
    decltype(auto) getAudioModifications() const { return detail::castList<T> (audioModifications); }

    /** Analysis progress for the host. Any thread and lock-free; the host hears of it at
        the next model-update round. Started and completed must balance. */
    void notifyAnalysisProgressStarted() noexcept           { progressTracker.notifyStarted(); }
    void notifyAnalysisProgressUpdated (float progress) noexcept { progressTracker.notifyUpdated (progress); }
    void notifyAnalysisProgressCompleted() noexcept         { progressTracker.notifyCompleted(); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    ARADocument* document;
    ARAHostRef hostRef;
    std::optional<juce::String> name;
    juce::String persistentID;
    juce::int64 sampleCount = 0;
    double sampleRate = 0.0;
    int channelCount = 0;
    bool merits64Bit = false;
    std::atomic<bool> sampleAccessEnabled { false };
    bool deactivatedForUndoHistory = false;
    std::vector<ARAAudioModification*> audioModifications;
    ARAAnalysisProgressTracker progressTracker;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAAudioSource)
};
} // namespace ara
