#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace testsupport
{
/** Collects what is written to std::cerr (the debugger output) while it exists. */
class CerrCapture
{
public:
    CerrCapture() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf (previous); }

    std::string text() const { return captured.str(); }

    int countLinesStartingWith (const std::string& prefix) const
    {
        std::istringstream lines (captured.str());
        int count = 0;

        for (std::string line; std::getline (lines, line);)
            count += line.rfind (prefix, 0) == 0 ? 1 : 0;

        return count;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
} // namespace testsupport
