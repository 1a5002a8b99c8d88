/*
 * Turns the arguments into a CommandLine in one pass and prints the usage, help and version texts.
 * During the scan, a bare word, "-" or anything after "--" is the input, and each option either
 * sets a flag or takes the next argument as its value. The first problem found is kept while the
 * scan goes on. After the scan, the model name, the input and standard-input checks run, and help
 * takes precedence over version, which takes precedence over any problem.
 */
#include "CommandLine.h"

#include <ostream>

namespace
{
// Compared case-sensitively after the scan, so "General" is refused.
const juce::StringArray modelNames { "general", "guitar dist", "grand piano" };

juce::String quotedModelNames()
{
    return "\"" + modelNames.joinIntoString ("\", \"") + "\"";
}
} // namespace

CommandLine parseCommandLine (const juce::StringArray& args)
{
    CommandLine line;
    auto helpAsked = false, versionAsked = false, optionsEnded = false;

    // The first problem is kept, but the scan goes on: a later "--help" still shows the help.
    const auto noteProblem = [&line] (const juce::String& problem)
    {
        if (line.problem.isEmpty())
            line.problem = problem;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // The next argument is taken as the value even when it starts with "-". For example, in
        // "-o --tsv", the MIDI output is named "--tsv".
        const auto takeValue = [&] (juce::String& target)
        {
            if (i + 1 >= args.size())
                noteProblem (arg + " needs a value");
            else
                target = args[++i];
        };

        // "-" alone means standard input, and a second input is only noted as a problem, so the
        // first one stays.
        if (optionsEnded || arg == "-" || ! arg.startsWith ("-"))
        {
            if (line.input.isEmpty())
                line.input = arg;
            else
                noteProblem ("more than one input file");
        }
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--help" || arg == "-h")
            helpAsked = true;
        else if (arg == "--version")
            versionAsked = true;
        else if (arg == "--algo")
            takeValue (line.algorithm);
        else if (arg == "-o")
            takeValue (line.midiOutput);
        else if (arg == "--tsv")
            takeValue (line.tsvOutput);
        else
            noteProblem ("unknown option " + arg);
    }

    // Checked after the scan, so the default "general" passes when --algo is not given.
    if (! modelNames.contains (line.algorithm, false))
        noteProblem ("unknown model \"" + line.algorithm + "\": the models are " + quotedModelNames());

    if (line.input.isEmpty())
        noteProblem ("no input file");

    // Standard input has no name to make the MIDI file's from.
    if (line.input == "-" && line.midiOutput.isEmpty())
        noteProblem ("reading standard input (-) needs -o to name the MIDI file");

    // A request for help or version hides any problem found. A problem alone makes a usage error,
    // and otherwise the request stays transcribe.
    if (helpAsked)
        line.request = CommandLine::Request::help;
    else if (versionAsked)
        line.request = CommandLine::Request::version;
    else if (line.problem.isNotEmpty())
        line.request = CommandLine::Request::usageError;

    return line;
}

void printUsage (std::ostream& out)
{
    out << "usage: " << programName << " [--algo NAME] [-o OUT.mid] [--tsv OUT.tsv] [--] INPUT\n"
        << "       " << programName << " --help | --version\n";
}

void printHelp (std::ostream& out)
{
    printUsage (out);
    out << "\nWrites the notes played in an audio file as a Standard MIDI File.\n\n"
        << "  INPUT         audio file in a format FFmpeg reads (WAV or RF64, AIFF or AIFC,\n"
        << "                FLAC, MP3, AAC/M4A, Ogg Vorbis, Opus, ...), up to 3 hours, or - for\n"
        << "                standard input (then -o is needed); a pipe is read whole first,\n"
        << "                up to 2 GB\n"
        << "  --algo NAME   the note model (\"general\" when not given); notes lie on the\n"
        << "                piano's keys, MIDI 21 to 108, \"guitar dist\" finding none above 88:\n"
        << "                  \"general\"      any pitched instrument or ensemble\n"
        << "                  \"guitar dist\"  electric guitar, clean, overdriven or distorted\n"
        << "                  \"grand piano\"  solo piano\n"
        << "  -o OUT.mid    MIDI file to write (default: INPUT's name with .mid in the current\n"
        << "                folder, which is never replaced when it exists)\n"
        << "  --tsv FILE    also write onset s, offset s, MIDI pitch, velocity per line\n"
        << "  --            ends the options: what follows is INPUT even when it starts with -\n"
        << "  -h, --help    show this help\n"
        << "  --version     show the version\n\n"
        << "Exit status: 0 success, 1 the input could not be read or analysed or an output\n"
        << "could not be written (nothing is written then), 2 usage error.\n";
}

void printVersion (std::ostream& out)
{
    out << programName << " " << ZERNO_VERSION << "\n";
}
