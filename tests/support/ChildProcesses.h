#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace testsupport
{
/** How many child processes this process has, running or finished but not reaped,
    whatever their program. */
inline int countChildProcesses()
{
    int count = 0;
    std::error_code ignored;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc", ignored))
    {
        std::ifstream statFile (entry.path() / "stat");
        std::string stat;

        if (! std::getline (statFile, stat))
            continue;

        // "pid (name) state ppid ...": the name may hold blanks and brackets itself.
        const auto nameEnd = stat.rfind (')');

        if (nameEnd == std::string::npos)
            continue;

        std::istringstream rest (stat.substr (nameEnd + 1));
        char state = 0;
        int parent = 0;

        if (rest >> state >> parent && parent == ::getpid())
            ++count;
    }

    return count;
}
} // namespace testsupport
