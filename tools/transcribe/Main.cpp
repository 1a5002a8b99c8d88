// zerno-transcribe [--algo NAME] [-o OUT.mid] [--tsv OUT.tsv] [--] INPUT|-
//
// Runs the plug-in's note analysis (tuning correction on) over an audio file and writes
// the notes the plug-in would show at the profile's default sensitivity.

#include "AudioInput.h"
#include "CommandLine.h"
#include "FileChecks.h"
#include "FileIdentity.h"
#include "InputAnalysisCallbacks.h"
#include "SpooledInput.h"
#include "StagedOutputFiles.h"
#include "StandardOutputToError.h"
#include "SystemError.h"
#include "TranscribedNotes.h"

#include "analysis/algorithm/OvfProcessingAlgorithm.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The runtime library keeps a few bytes it never frees when the process ends; leak checks
// of sanitizer builds should report only this program's own leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libonnxruntime_vorl.so\n";
}
#endif

namespace
{
/** The input's file name with its extension replaced by .mid, byte for byte: a name in
    another encoding than UTF-8 (Latin-1) keeps its bytes. */
juce::String nameMidiFileAfter (const juce::String& inputPath)
{
    std::string name (inputPath.toRawUTF8());
    name.erase (0, name.find_last_of ('/') + 1);

    if (const auto dot = name.find_last_of ('.'); dot != std::string::npos && dot > 0)
        name.erase (dot);

    return juce::String (juce::CharPointer_UTF8 ((name + ".mid").c_str()));
}

int fail (const juce::String& message)
{
    std::cerr << programName << ": error: " << message << std::endl;
    return 1;
}

/** A progress line that rewrites itself, only when standard error is a terminal. */
class ProgressLine
{
public:
    ProgressLine() : enabled (::isatty (STDERR_FILENO) != 0) {}

    void show (float fraction)
    {
        const auto percent = juce::jlimit (0, 100, juce::roundToInt (fraction * 100.0f));

        if (enabled && percent != shown)
        {
            std::cerr << "\rAnalysing: " << percent << "%" << std::flush;
            shown = percent;
        }
    }

    void finish()
    {
        if (enabled && shown >= 0)
            std::cerr << "\r\033[K" << std::flush;

        shown = -1;
    }

private:
    bool enabled;
    int shown = -1;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    const auto options = parseCommandLine (args);

    switch (options.request)
    {
        case CommandLine::Request::help:
            printHelp (std::cout);
            return 0;

        case CommandLine::Request::version:
            printVersion (std::cout);
            return 0;

        case CommandLine::Request::usageError:
            std::cerr << programName << ": error: " << options.problem << "\n";
            printUsage (std::cerr);
            return 2;

        case CommandLine::Request::transcribe:
            break;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto fromStandardInput = options.input == "-";
    const auto inputFile = fromStandardInput ? juce::File ("/dev/stdin") : cwd.getChildFile (options.input);
    const auto inputName = fromStandardInput ? juce::String ("standard input") : inputFile.getFullPathName();

    if (inputFile.isDirectory())
        return fail (inputName + " is a folder, not an audio file");

    if (! inputFile.existsAsFile())
        return fail ("no such file: " + inputName);

    // Said as such, not as a file in no format the tool reads (a FIFO is opened below).
    if (! fromStandardInput && ! isSpecialFile (inputFile) && ::access (inputFile.getFullPathName().toRawUTF8(), R_OK) != 0)
        return fail ("cannot read " + inputName + ": " + describeSystemError (errno));

    const auto midiFile = cwd.getChildFile (options.midiOutput.isNotEmpty() ? options.midiOutput : nameMidiFileAfter (options.input));
    const auto tsvFile = options.tsvOutput.isNotEmpty() ? std::optional (cwd.getChildFile (options.tsvOutput)) : std::nullopt;

    // A file the user did not name is never replaced, such as the MIDI a WAV was rendered from.
    if (options.midiOutput.isEmpty() && (midiFile.exists() || midiFile.isSymbolicLink()))
        return fail (midiFile.getFullPathName() + " exists already and is not replaced: -o names the MIDI file to write");

    for (const auto& output : { std::optional (midiFile), tsvFile })
        if (output.has_value())
            if (const auto problem = findOutputProblem (*output); problem.isNotEmpty())
                return fail (problem);

    // Compared as files, not as path names: a link or a linked folder names the same file.
    const auto inputIdentity = identify (inputFile);

    for (const auto& output : { std::optional (midiFile), tsvFile })
        if (output.has_value() && identify (*output) == inputIdentity)
            return fail ("cannot write " + output->getFullPathName() + ": it is the input file");

    if (tsvFile.has_value() && identify (*tsvFile) == identify (midiFile))
        return fail ("the MIDI and TSV files are both " + midiFile.getFullPathName());

    // A pipe, a FIFO or a terminal is read once, into a copy the demuxer can seek in.
    std::optional<SpooledInput> spooled;

    if (isSpecialFile (inputFile))
    {
        const auto descriptor = fromStandardInput ? STDIN_FILENO : ::open (inputFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (descriptor < 0)
            return fail ("cannot read " + inputName + ": " + describeSystemError (errno));

        spooled.emplace (descriptor, maxSpooledInputBytes);

        if (descriptor != STDIN_FILENO)
            ::close (descriptor);

        if (spooled->getError().isNotEmpty())
            return fail ("cannot read " + inputName + ": " + spooled->getError());
    }

    FileBytes bytes (spooled.has_value() ? spooled->getFile() : inputFile);

    if (bytes.getError().isNotEmpty())
        return fail ("cannot read " + inputName + ": " + bytes.getError());

    DecodedAudio decoded;
    const auto input = scanAudioInput (bytes, inputName, [&decoded] (const float* samples, int count) { return decoded.append (samples, count); });

    if (input.problem.isNotEmpty())
        return fail (input.problem);

    for (const auto& warning : input.warnings)
        std::cerr << programName << ": warning: " << warning << std::endl;

    std::shared_ptr<AAudioToPitch::OutputResults> results;
    ProgressLine progressLine;
    InputAnalysisCallbacks callbacks (decoded, [&progressLine] (float fraction) { progressLine.show (fraction); });

    try
    {
        // Standard output may be this program's result: no library's text may mix into it.
        const StandardOutputToError engineMessages;
        OvfProcessingAlgorithm algorithm;

        if (! algorithm.loadModel (options.algorithm.toStdString()))
            return fail ("the note model for \"" + options.algorithm + "\" could not be loaded");

        results = algorithm.process (callbacks, 0, input.samples, input.sampleRate, 1, nullptr, true);
        progressLine.finish();
    }
    catch (const std::bad_alloc&)
    {
        progressLine.finish();
        return fail ("not enough memory to analyse " + inputName);
    }
    catch (const std::exception& e)
    {
        progressLine.finish();
        return fail ("the analysis of " + inputName + " failed: " + e.what());
    }

    if (callbacks.hasReadFailed())
        return fail ("reading " + inputName + " failed at sample " + juce::String (callbacks.getFailedSample()));

    if (results->notes == nullptr)
        return fail ("the note model failed on " + inputName);

    if (const auto nonFinite = callbacks.getNonFiniteSampleCount(); nonFinite > 0)
        std::cerr << programName << ": warning: " << nonFinite << " samples of " << inputName
                  << " are not finite (NaN or infinity) and were analysed as silence" << std::endl;

    if (results->silent)
        std::cerr << programName << ": warning: " << inputName << " is silent (its peak is at or below -84 dBFS): no notes" << std::endl;

    const auto notes = collectTranscribedNotes (*results->notes, getDefaultSensitivity (options.algorithm),
                                                (double) input.samples / input.sampleRate);

    const auto midi = makeMidi (notes);

    if (! midi.has_value())
        return fail ("cannot write " + midiFile.getFullPathName() + ": the MIDI file could not be made");

    // Both files or neither.
    StagedOutputFiles outputs;

    if (! outputs.stage (midiFile, *midi) || (tsvFile.has_value() && ! outputs.stage (*tsvFile, makeTsv (notes))) || ! outputs.commit())
        return fail (outputs.getError());

    // A status line, on standard error as other audio tools keep them: standard output may
    // be the MIDI file itself (-o /dev/stdout).
    std::cerr << "Wrote " << notes.size() << " notes to " << midiFile.getFullPathName();

    if (results->centsOffset != 0)
        std::cerr << " (tuning corrected by " << -results->centsOffset << " cents)";

    std::cerr << std::endl;
    return 0;
}
