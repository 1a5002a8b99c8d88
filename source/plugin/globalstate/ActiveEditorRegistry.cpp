/*
 * Tracks which registered editor window is active by two routes. The desktop's focus-change
 * callback maps a newly focused component to its nearest registered editor, and a timer poll
 * catches a window that gains OS focus without any component focus change. Entries hold
 * SafePointers, so a deleted editor reads as null instead of dangling. Both routes end in
 * setActiveEditor, which stores the editor and tells every listener. The poll runs only while
 * entries exist: add starts it and removing the last entry stops it.
 */
#include "plugin/globalstate/ActiveEditorRegistry.h"

#include <algorithm>

ActiveEditorRegistry::ActiveEditorRegistry()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ActiveEditorRegistry::~ActiveEditorRegistry()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
}

void ActiveEditorRegistry::add (juce::AudioProcessorEditor& editor)
{
    // A second add of the same editor makes no new entry. hadFocus starts at the window's present
    // focus, so the first poll does not treat focus the editor already had as newly gained.
    if (! isRegistered (&editor))
        entries.push_back ({ &editor, hasWindowFocus (editor) });

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // The editor is activated now when its window holds OS focus, or when the focused component is
    // the editor or inside it. Otherwise it waits for a focus change or a poll.
    if (hasWindowFocus (editor) || (focused != nullptr && (focused == &editor || editor.isParentOf (focused))))
        activateEditorContaining (&editor);

    if (! isTimerRunning())
        startTimer (pollIntervalMilliseconds);
}

void ActiveEditorRegistry::remove (juce::AudioProcessorEditor& editor)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&editor] (const Entry& entry) { return entry.editor.getComponent() == &editor; }),
                   entries.end());

    // When the removed editor was the active one, the listeners are told null.
    if (activeEditor.getComponent() == &editor)
        setActiveEditor (nullptr);

    if (entries.empty())
        stopTimer();
}

void ActiveEditorRegistry::activateEditorContaining (juce::Component* component)
{
    // Walks from the component up through its parents and stops at the first registered editor, so
    // a nested editor wins over an enclosing one. A null component, or a chain with no registered
    // editor, changes nothing.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (c); editor != nullptr && isRegistered (editor))
        {
            // Moving focus within the already active editor sends no notice.
            if (activeEditor.getComponent() != editor)
                setActiveEditor (editor);

            return;
        }
    }
}

void ActiveEditorRegistry::activateFirstIfNoneActive()
{
    // A SafePointer whose editor was deleted also compares equal to null here.
    if (activeEditor == nullptr && ! entries.empty())
        setActiveEditor (entries.front().editor.getComponent());
}

juce::AudioProcessorEditor* ActiveEditorRegistry::getActiveEditor() const
{
    return activeEditor.getComponent();
}

void ActiveEditorRegistry::globalFocusChanged (juce::Component* focusedComponent)
{
    activateEditorContaining (focusedComponent);
}

void ActiveEditorRegistry::timerCallback()
{
    // Focus moving between top-level windows is not always reported as a component
    // focus change (a click into a window's empty area, a host raising a window).
    for (auto& entry : entries)
    {
        auto* editor = entry.editor.getComponent();
        const auto focused = editor != nullptr && hasWindowFocus (*editor);

        // Only a rising edge activates. A window that merely stays focused does not keep taking
        // the active role back from an editor chosen by a component focus change.
        if (focused && ! entry.hadFocus && activeEditor.getComponent() != editor)
            setActiveEditor (editor);

        entry.hadFocus = focused;
    }
}

bool ActiveEditorRegistry::isRegistered (const juce::Component* component) const
{
    return component != nullptr
        && std::any_of (entries.begin(), entries.end(),
                        [component] (const Entry& entry) { return entry.editor.getComponent() == component; });
}

void ActiveEditorRegistry::setActiveEditor (juce::AudioProcessorEditor* editor)
{
    activeEditor = editor;
    listeners.call ([editor] (Listener& listener) { listener.activeEditorChanged (editor); });
}

bool ActiveEditorRegistry::hasWindowFocus (juce::Component& editor)
{
    // A hidden editor never counts as focused, whatever its peer reports.
    if (! editor.isShowing())
        return false;

    auto* peer = editor.getPeer();
    return peer != nullptr && peer->isFocused();
}
