#pragma once

#include "model/Identifiers.h"
#include "model/SongModelNonAra.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/settings/AppSettings.h"
#include "support/TestPaths.h"
#include "support/analysis/NoteListFixtures.h"
#include "support/analysis/RecordingPitchModelListener.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace noteeditortest
{
/** Where the tests leave pictures of what they drew, for a person to look at:
    build/<tree>/snapshots. */
inline juce::File snapshotFolder()
{
    return testsupport::testDataDirectory().getParentDirectory().getParentDirectory().getChildFile ("snapshots");
}

inline void writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = snapshotFolder().getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
}

/** What the component draws, painted into an image of its size. */
inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** What a drawing call leaves in a cleared image of the given size. */
template <typename Draw>
juce::Image drawToImage (int width, int height, Draw&& drawCall)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawCall (g);
    return image;
}

struct RecordingEditorListener : public NoteEditor::Listener
{
    void layersChanged (bool hasLayers, bool hasShown) override
    {
        calls.push_back (std::string ("layers ") + (hasLayers ? "yes" : "no") + " shown " + (hasShown ? "yes" : "no"));
    }

    std::vector<std::string> take() { return std::exchange (calls, {}); }

    std::vector<std::string> calls;
};

/** A note editor on its own models, sized 800 × 792 (one pixel per row while the whole
    axis shows, 80 pixels per second), over a 100-second timeline showing [0, 10]. */
struct NoteEditorFixture : public ::testing::Test
{
    static constexpr auto track = "Piano";

    NoteEditorFixture()
    {
        pitchModel.setCallbacks (&controller);
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
        editor.setBounds (0, 0, 800, 792);
        editor.setVisible (true);
        editor.addListener (&editorListener);
    }

    ~NoteEditorFixture() override { editor.removeListener (&editorListener); }

    /** A track with one region per result, stored as the analysis would. */
    void addTrack (const juce::String& name, const std::vector<std::shared_ptr<AAudioToPitch::OutputResults>>& results,
                   juce::uint32 colour = 0xff3080f0)
    {
        pitchModel.addGroup (name, name, colour);

        for (size_t i = 0; i < results.size(); ++i)
        {
            const auto source = "region" + juce::String ((int) i + 1);
            controller.regionKeys[name].push_back (name + "|" + source);
            pitchModel.getLayerMap().storeNotes ({ source.toStdString(), name.toStdString(), 1, 0 }, results[i]);
        }
    }

    int trackIndex (juce::String name) const { return pitchModel.findGroupIndex (name); }

    std::shared_ptr<NoteLayer> noteLayer (const juce::String& key) const
    {
        return std::dynamic_pointer_cast<NoteLayer> (editor.findLayer (key));
    }

    juce::Colour pixel (int x, int y) { return paintToImage (editor).getPixelAt (x, y); }

    // The editor's look-and-feel, the framework's default while it is held.
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel pitchModel { tree };
    FakePitchModelController controller;
    SongModelNonAra songModel;
    AppSettings settings;
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    juce::MidiKeyboardState keyboardState;
    NoteEditor editor { playHead, pitchModel, viewModel, songModel, settings, commandManager, undoManager, keyboardState, true };
    RecordingEditorListener editorListener;
};
} // namespace noteeditortest
