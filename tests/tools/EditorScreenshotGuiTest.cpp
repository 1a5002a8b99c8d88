// The editor screenshot tool on a clip whose analysis ends about when the capture stops: the
// picture must be taken with the clip's notes, which may come before the tool looks for them.

#include <gtest/gtest.h>

#ifdef ZERNO_SCREENSHOT_TOOL

#include "model/Identifiers.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PluginProcessor.h"

#include "support/HangGuard.h"
#include "support/TestPaths.h"

#include <cstring>

namespace
{
/** The plug-in's own state inside what the framework's host saves of a VST3 instance: the
    component's stream, in base 64 in the host's XML, less the data the framework's plug-in
    side appends to it (ending in its size and "JUCEPrivateData", after a zero size). */
juce::MemoryBlock processorStateIn (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;

    if (xml == nullptr || ! component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})))
        return {};

    constexpr char magic[] = "JUCEPrivateData";
    constexpr auto magicSize = sizeof (magic) - 1, sizeField = sizeof (juce::int64);
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto size = component.getSize();

    if (size < magicSize + 2 * sizeField || std::memcmp (bytes + size - magicSize, magic, magicSize) != 0)
        return component;

    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + size - magicSize - sizeField);

    if (privateSize > size - magicSize - 2 * sizeField)
        return {};

    component.setSize (size - magicSize - 2 * sizeField - privateSize);
    return component;
}
} // namespace

TEST (EditorScreenshotOfAQuickAnalysis, ThePictureIsTakenWithTheClipsNotesInTheState)
{
    const juce::TemporaryFile picture (".png"), state (".state");
    juce::ChildProcess tool;
    // The loaded module is a release build that the tool unloads before the leak check,
    // which then cannot name what that module keeps until the end.
    ASSERT_TRUE (tool.start (juce::StringArray { "env", "ASAN_OPTIONS=detect_leaks=0", ZERNO_SCREENSHOT_TOOL, ZERNO_SCREENSHOT_BUNDLE,
                                                 testsupport::sourceDirectory().getChildFile ("tests/host/fixtures/piano-first-second.flac").getFullPathName(),
                                                 picture.getFile().getFullPathName(), state.getFile().getFullPathName() }));
    juce::String said;
    {
        // The tool's own waits give up only after ten minutes.
        const testsupport::HangGuard guard ("the screenshot tool to finish", std::chrono::seconds (300));
        said = tool.readAllProcessOutput();
        ASSERT_TRUE (tool.waitForProcessToFinish (60'000)) << said;
    }
    ASSERT_EQ (tool.getExitCode(), 0u) << said;
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (picture.getFile()).isValid());

    // What the host would have saved at that moment holds the clip with its notes.
    juce::MemoryBlock hostState;
    ASSERT_TRUE (state.getFile().loadFileAsData (hostState));
    const auto saved = processorStateIn (hostState);
    ASSERT_GT (saved.getSize(), 0u);
    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    auto* restoredState = restored.getNonAraGlobalState();
    ASSERT_NE (restoredState, nullptr);
    auto& model = restoredState->getPitchModel();
    ASSERT_EQ (model.getNumGroups(), 1);
    const auto clips = restoredState->getClipKeys (model.getGroupTree().getChild (0)[IDs::GroupName].toString());
    ASSERT_EQ (clips.size(), 1u) << said;
    const auto layer = model.getLayer (clips.front());
    ASSERT_TRUE (layer != nullptr && layer->notes != nullptr) << "the clip was pictured before its analysis came";
    EXPECT_FALSE (layer->notes->byStart.empty()) << said;
}

#endif
