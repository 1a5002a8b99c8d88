#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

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

namespace
{
/** Points HOME at a fresh folder for the whole run, so settings, logs and captures
    written by the code under test never touch the real user's files. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        char pattern[] = "/tmp/zerno-test-home-XXXXXX";

        if (const auto* made = ::mkdtemp (pattern))
        {
            path = made;
            ::setenv ("HOME", made, 1);
            ::unsetenv ("XDG_CONFIG_HOME");
        }
    }

    ~TemporaryHome()
    {
        std::error_code ignored;

        if (! path.empty())
            std::filesystem::remove_all (path, ignored);
    }

    bool isValid() const { return ! path.empty(); }

private:
    std::filesystem::path path;
};
} // namespace

int main (int argc, char** argv)
{
    TemporaryHome home;

    if (! home.isValid())
        return 2;

    ::testing::InitGoogleMock (&argc, argv);

    // JUCE starts once for the run, headless: the message manager exists, no window opens.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    return RUN_ALL_TESTS();
}
