#pragma once

#include "platform/ara/AudioProcessorEditorARAExtension.h"
#include "plugin/globalstate/DocumentEditor.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class GlobalState;
class NonAraGlobalState;
class ZernoEditorViewBase;
class ZernoPluginProcessor;

/** The plug-in's editor window. It decides its mode once, at construction: bound to
    an ARA editor view it works on that document's global state, otherwise on the
    processor's non-ARA global state (made here when the processor has none yet). It
    stands in its global state's list of open editors for its whole life and keeps its
    size in the processor's "ui" tree. Message thread only.
*/
class ZernoEditor final : public juce::AudioProcessorEditor,
                          public ara::AudioProcessorEditorARAExtension,
                          public juce::FileDragAndDropTarget,
                          public DocumentEditor
{
public:
    /** Called by the processor's createEditor. */
    explicit ZernoEditor (ZernoPluginProcessor& processor);

    /** Stores the UI state, leaves the open-editor list and clears the processor's
        pointer to this editor. */
    ~ZernoEditor() override;

    /** Writes the window size and then the view's UI state into the "ui" tree. The
        processor calls it before it writes its state. */
    void storeUiState() override;

    juce::AudioProcessorEditor& getEditorWindow() noexcept override { return *this; }

    /** The view's editing track. */
    juce::String getEditingTrack() const override;

    /** Renames the view's editing track when it is the old one. */
    void renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName) override;

    /** The view filling the window. */
    ZernoEditorViewBase* getView() const noexcept { return view.get(); }

    /** The global state this editor is registered with. */
    GlobalState& getGlobalState() const noexcept { return *globalState; }

    bool isAraMode() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** ctrl+Z undoes and shift+ctrl+Z redoes through the view's commands. */
    bool keyPressed (const juce::KeyPress& key) override;

    // The editor takes no file drops.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

    static constexpr auto editorWidthKey = "editorWidth";
    static constexpr auto editorHeightKey = "editorHeight";
    static constexpr int defaultWidth = 1024, defaultHeight = 600;
    static constexpr int minWidth = 300, minHeight = 233;
    static constexpr int maxWidth = 4000, maxHeight = 3000;

    /** A stored size value as the window uses it: the default when it is missing or
        not a number, else clamped to the limits (a project file may hold anything). */
    static int readStoredSize (const juce::var& stored, int defaultValue, int minValue, int maxValue);

private:
    ZernoPluginProcessor& pluginProcessor;
    std::shared_ptr<ZernoLookAndFeel> lookAndFeelHolder;
    juce::ValueTree uiState;
    std::unique_ptr<ZernoEditorViewBase> view;
    juce::TooltipWindow tooltipWindow { this, 1000 };
    NonAraGlobalState* nonAraGlobalState = nullptr;
    GlobalState* globalState = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoEditor)
};
