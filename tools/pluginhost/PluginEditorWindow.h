#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pluginhost
{
/** A host's window around a plug-in instance's editor, opened on the desktop at the top
    left of the screen. Closing it (destroying it) deletes the editor, which must happen
    before the instance goes. Message thread.
*/
class PluginEditorWindow final : public juce::DocumentWindow
{
public:
    explicit PluginEditorWindow (juce::AudioPluginInstance& instance);
    ~PluginEditorWindow() override;

    /** Whether the instance gave an editor. */
    bool hasEditor() const noexcept { return getContentComponent() != nullptr; }

    /** Where the plug-in's editor is on the screen. */
    juce::Rectangle<int> getEditorScreenArea() const;

    void closeButtonPressed() override {}

private:
    JUCE_DECLARE_NON_COPYABLE (PluginEditorWindow)
};
} // namespace pluginhost
