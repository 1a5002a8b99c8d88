#pragma once

#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include "support/MessageLoop.h"

namespace testsupport
{
/** A processor's editor in a window on the desktop at the top left, opened and closed
    as a host does it (the processor is told before its editor goes). Message thread.
*/
class EditorWindow
{
public:
    explicit EditorWindow (ZernoPluginProcessor& p) : processor (p)
    {
        window.setContentOwned (processor.createEditorIfNeeded(), true);
        window.setTopLeftPosition (0, 0);
        window.addToDesktop();
        window.setVisible (true);
        support::pumpMessagesFor (50);
    }

    ~EditorWindow()
    {
        processor.editorBeingDeleted (&editor());
        window.clearContentComponent();
    }

    ZernoEditor& editor() const { return *dynamic_cast<ZernoEditor*> (window.getContentComponent()); }
    ZernoEditorViewBase& view() const { return *editor().getView(); }
    juce::ComponentPeer* peer() const { return window.getPeer(); }

    /** The note editor's active note layer once it has notes; null before. */
    NoteLayer* noteLayer() const
    {
        auto* noteEditor = view().getNoteEditor();
        auto* layer = noteEditor != nullptr ? noteEditor->getActiveLayer() : nullptr;
        return layer != nullptr && layer->getNoteList() != nullptr && ! layer->getNoteList()->byStart.empty() ? layer : nullptr;
    }

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

private:
    ZernoPluginProcessor& processor;
    juce::DocumentWindow window { "Zerno", juce::Colours::black, 0 };
};
} // namespace testsupport
