#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport
{
/** Points HOME at a fresh folder while it exists, so that settings, logs and captures
    written by the code under test never touch the real user's files. Made first thing in
    a test program's main, before anything reads HOME. */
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

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::filesystem::path path;
};
} // namespace testsupport
