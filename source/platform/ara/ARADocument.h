#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

#include <juce_events/juce_events.h>

namespace ara
{
class DocumentController;

struct ARADocumentProperties
{
    ARAPropertyField<juce::String> name;
};

/** The host's document: the root of the model graph. Created by the document controller
    and owned by it; all accessors are for the message thread unless noted.
*/
class ARADocument
{
public:
    using Properties = ARADocumentProperties;
    using PropertiesPtr = const Properties*;
    using Listener = ARADocumentListener;

    explicit ARADocument (DocumentController* documentController);
    virtual ~ARADocument() = default;

    DocumentController* getDocumentController() const noexcept { return documentController; }

    /** The host's name for the document, absent when it gave none. */
    const std::optional<juce::String>& getName() const noexcept { return name; }

    /** Musical contexts sorted by their order index. */
    template <typename T = ARAMusicalContext>
    decltype(auto) getMusicalContexts() const { return detail::castList<T> (musicalContexts); }

    /** Region sequences sorted by their order index. */
    template <typename T = ARARegionSequence>
    decltype(auto) getRegionSequences() const { return detail::castList<T> (regionSequences); }

    /** Audio sources in the order the host created them. */
    template <typename T = ARAAudioSource>
    decltype(auto) getAudioSources() const { return detail::castList<T> (audioSources); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    friend class DocumentController;

    DocumentController* documentController;
    std::optional<juce::String> name;
    std::vector<ARAMusicalContext*> musicalContexts;
    std::vector<ARARegionSequence*> regionSequences;
    std::vector<ARAAudioSource*> audioSources;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARADocument)
};
} // namespace ara
