/*
 * Opens the instance's editor in a desktop window with no title-bar buttons at the screen's top
 * left. It reports where the editor sits on screen so grabs and clicks can be aimed at it.
 */
#include "PluginEditorWindow.h"

namespace pluginhost
{
PluginEditorWindow::PluginEditorWindow (juce::AudioPluginInstance& instance)
    : juce::DocumentWindow (instance.getName(), juce::Colours::black, 0)
{
    if (auto* editor = instance.createEditorIfNeeded())
        setContentOwned (editor, true);

    setTopLeftPosition (0, 0);
    addToDesktop();
    setVisible (true);
    toFront (true);
}

PluginEditorWindow::~PluginEditorWindow()
{
    // Deletes the owned editor before the window's base destructor runs.
    clearContentComponent();
}

juce::Rectangle<int> PluginEditorWindow::getEditorScreenArea() const
{
    if (auto* content = getContentComponent())
        return content->getScreenBounds();

    // An empty rectangle when there is no editor, which X11Screen::grab turns into an invalid
    // image.
    return {};
}
} // namespace pluginhost
