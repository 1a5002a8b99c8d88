/*
 * Declares the editor-view role object. It holds the controller pointer, the current selection,
 * the hidden region sequences and a listener list. notifySelection and notifyHideRegionSequences
 * update that state and then call the listeners. Listener's callbacks default to empty, so a
 * listener overrides only what it needs.
 */
#pragma once

#include "platform/ara/ARAViewSelection.h"

#include <juce_events/juce_events.h>

namespace ara
{
class DocumentController;

/** The editor-view role of a bound plug-in instance: the host tells it what the user
    selected and which region sequences it hides. Message thread.
*/
class ARAEditorView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onNewSelection (const ARAViewSelection&) {}
        virtual void onHideRegionSequences (const std::vector<ARARegionSequence*>&) {}
    };

    explicit ARAEditorView (DocumentController* documentController);
    virtual ~ARAEditorView() = default;

    DocumentController* getDocumentController() const noexcept { return documentController; }

    const ARAViewSelection& getViewSelection() const noexcept { return viewSelection; }

    // castList presents the stored base pointers as T, for subclasses that create their own
    // region-sequence type.
    template <typename T = ARARegionSequence>
    decltype(auto) getHiddenRegionSequences() const { return detail::castList<T> (hiddenRegionSequences); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Host calls. */
    void notifySelection (const ARAViewSelection& selection);
    // The vector is taken by value so callers can move it in; it replaces the stored list rather
    // than appending to it.
    void notifyHideRegionSequences (std::vector<ARARegionSequence*> sequences);

private:
    DocumentController* documentController;
    ARAViewSelection viewSelection;
    std::vector<ARARegionSequence*> hiddenRegionSequences;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAEditorView)
};
} // namespace ara
