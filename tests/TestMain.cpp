#include "support/TemporaryHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

/** ONNX Runtime is not instrumented: it keeps a few bytes of its environment until the
    process ends, and its own locking is invisible to ThreadSanitizer, so the sanitizers
    leave what happens inside it alone. */
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libonnxruntime_vorl.so\n";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "race:libonnxruntime_vorl.so\n";
}

int main (int argc, char** argv)
{
    testsupport::TemporaryHome home;

    if (! home.isValid())
        return 2;

    ::testing::InitGoogleMock (&argc, argv);

    // JUCE starts once for the run, headless: the message manager exists, no window opens.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    return RUN_ALL_TESTS();
}
