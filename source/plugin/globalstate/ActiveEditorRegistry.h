#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Which of a document's open editor windows is the active one: the one the user
    last worked in, followed through keyboard focus changes and a poll of each
    window's focus. Message thread only.
*/
class ActiveEditorRegistry : private juce::FocusChangeListener,
                             private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The active editor changed; null when none is active any more. */
        virtual void activeEditorChanged (juce::AudioProcessorEditor* newActiveEditor) = 0;
    };

    /** Registers with the desktop as a focus-change listener. */
    ActiveEditorRegistry();
    ~ActiveEditorRegistry() override;

    /** Registers the editor (once); it becomes active at once when it holds the
        keyboard focus. Starts the focus poll. */
    void add (juce::AudioProcessorEditor& editor);

    /** Forgets every entry of the editor; when it was active, none is active and the
        listeners are told. The poll stops with the last entry. */
    void remove (juce::AudioProcessorEditor& editor);

    /** Runs the focus rule for a component: the first registered editor among it and
        its parents becomes the active one. */
    void activateEditorContaining (juce::Component* component);

    /** Makes the editor of the first entry active when no live editor is active but
        entries remain. */
    void activateFirstIfNoneActive();

    /** The active editor, or null. */
    juce::AudioProcessorEditor* getActiveEditor() const;

    int getNumEditors() const noexcept { return static_cast<int> (entries.size()); }
    bool isPolling() const { return isTimerRunning(); }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    static constexpr int pollIntervalMilliseconds = 83;

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::AudioProcessorEditor> editor;
        bool hadFocus = false;
    };

    void globalFocusChanged (juce::Component* focusedComponent) override;
    void timerCallback() override;

    bool isRegistered (const juce::Component* component) const;
    void setActiveEditor (juce::AudioProcessorEditor* editor);
    static bool hasWindowFocus (juce::Component& editor);

    std::vector<Entry> entries;
    juce::Component::SafePointer<juce::AudioProcessorEditor> activeEditor;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActiveEditorRegistry)
};
