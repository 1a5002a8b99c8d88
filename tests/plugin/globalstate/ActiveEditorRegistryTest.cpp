/*
 * Checks the editor registry that a GlobalState hands out: which editor is active, what listeners
 * hear as editors open, close and take focus, and when it polls. The fixture builds one editor
 * before it attaches a recording listener. Each test's recorded changes therefore begin after that
 * editor has registered itself.
 */
#include "plugin/globalstate/ActiveEditorRegistry.h"

#include "plugin/globalstate/GlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class RecordingRegistryListener : public ActiveEditorRegistry::Listener
{
public:
    // Records every notification in order, null included, so that a test can compare the whole
    // sequence at once.
    void activeEditorChanged (juce::AudioProcessorEditor* editor) override { changes.push_back (editor); }
    std::vector<juce::AudioProcessorEditor*> changes;
};

class ActiveEditorRegistryTest : public ::testing::Test
{
protected:
    ZernoPluginProcessor processor;
    ZernoEditor first { processor };
    // Taken from the first editor's global state, so it must stay declared after first. First has
    // registered before SetUp adds the listener, which is why no test sees it in changes.
    ActiveEditorRegistry& registry = first.getGlobalState().getEditorRegistry();
    RecordingRegistryListener listener;

    void SetUp() override { registry.addListener (&listener); }
    void TearDown() override { registry.removeListener (&listener); }
};

TEST_F (ActiveEditorRegistryTest, ListenersHearEachChangeOfTheActiveEditorAndNullWhenTheLastCloses)
{
    auto second = std::make_unique<ZernoEditor> (processor);
    auto* secondAddress = second.get();
    second.reset();

    // Constructing second makes it active. Destroying it reports null, and then first becomes
    // active again.
    const std::vector<juce::AudioProcessorEditor*> expected { secondAddress, nullptr, &first };
    EXPECT_EQ (listener.changes, expected);
    EXPECT_TRUE (registry.isPolling());
}

TEST_F (ActiveEditorRegistryTest, FocusInsideARegisteredEditorMakesItActive)
{
    ZernoEditor second (processor);
    ASSERT_EQ (registry.getActiveEditor(), &second);
    listener.changes.clear();

    juce::Component inside, outside;
    first.addChildComponent (inside);

    registry.activateEditorContaining (&outside);
    EXPECT_EQ (registry.getActiveEditor(), &second) << "a component of no registered editor changes nothing";

    registry.activateEditorContaining (&inside);
    EXPECT_EQ (registry.getActiveEditor(), &first);

    registry.activateEditorContaining (&first);
    EXPECT_EQ (listener.changes, std::vector<juce::AudioProcessorEditor*> { &first }) << "no news when nothing changed";

    first.removeChildComponent (&inside);
}

TEST_F (ActiveEditorRegistryTest, AnEditorIsRegisteredOnceAndForgottenWhollyOnRemoval)
{
    // First is already registered, so adding it again leaves the count at one.
    registry.add (first);
    EXPECT_EQ (registry.getNumEditors(), 1);

    registry.remove (first);
    EXPECT_EQ (registry.getNumEditors(), 0);
    EXPECT_EQ (registry.getActiveEditor(), nullptr);
    EXPECT_FALSE (registry.isPolling());

    // The editor's own removal at destruction finds nothing left to do.
    registry.add (first);
}
} // namespace
