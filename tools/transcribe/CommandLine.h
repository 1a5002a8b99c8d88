#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

/** What the command line asks for. */
struct CommandLine
{
    enum class Request
    {
        transcribe,
        help,
        version,
        usageError
    };

    Request request = Request::transcribe;
    juce::String problem; // what is wrong, for a usage error

    juce::String algorithm { "general" };
    juce::String input, midiOutput, tsvOutput;
};

/** Reads the arguments (without the program's name). "--help" or "-h" anywhere before
    "--" asks for the help even when something else is wrong; "--version" likewise
    asks for the version. An unknown model name is a usage error.
*/
CommandLine parseCommandLine (const juce::StringArray& args);

void printUsage (std::ostream& out);
void printHelp (std::ostream& out);
void printVersion (std::ostream& out);

constexpr const char* programName = "zerno-transcribe";
