/*
 * Runs the transcription tool as a child process on generated, edited and damaged inputs, and
 * checks its exit status, what each standard stream carries, the notes it writes as TSV and MIDI,
 * and that a refusal leaves the test folder as it was. runTool forks and execs the tool with
 * standard output and standard error in separate files, so a test sees which stream a line went
 * to. It can also feed standard input from a pipe or a file and collect standard output through a
 * pipe. The TranscribeTool fixture gives each test a fresh folder and writes audio through the
 * framework's writers or as chunks laid out by hand. TranscribeCompressed adds a helper that
 * returns a run with its notes, and TranscribeFfmpegFormats adds a melody whose notes are the
 * reference for ffmpeg-encoded, joined and damaged files. A few tests drive the tool's helpers
 * StandardOutputToError, StagedOutputFiles and SpooledInput directly in this process.
 */
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#ifdef ZERNO_TRANSCRIBE_TOOL

#include "SpooledInput.h"
#include "StagedOutputFiles.h"
#include "StandardOutputToError.h"
#include "support/TestPaths.h"
#include "tools/CompressedFixtures.h"
#include "support/analysis/ChunkFiles.h"
#include "support/analysis/SyntheticAudioReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The result of one run of the tool, as runTool fills it after the child has ended and both helper
// threads have finished.
struct ToolRun
{
    juce::String standardOutput, standardError;
    // Used in failure messages and in checks that do not care which stream a line came on; trimmed
    // so that an empty stream adds no blank line.
    juce::String output; // both, standard output first
    juce::MemoryBlock standardOutputBytes; // when standard output was a pipe
    // Either the tool's exit status or, when a signal ended it, 128 plus the signal's number, as
    // shells report it.
    int exitCode = -1;
};

/** The tool's lines of one stream, without the version line that debug builds of the
    framework print at start-up. */
juce::String toolLines (const juce::File& capture)
{
    juce::StringArray lines;

    // The whole capture is read at once, after the child has ended, so no line is read half
    // written.
    for (const auto& line : juce::StringArray::fromLines (capture.loadFileAsString()))
        if (! line.startsWith ("JUCE v"))
            lines.add (line);

    // trimEnd drops the final newline, so a one-line stream compares equal to that line alone.
    return lines.joinIntoString ("\n").trimEnd();
}

/** How a run's standard streams and system are set up. */
struct RunOptions
{
    // An empty File gives an empty path, which makes the child skip chdir and keep the test's own
    // working folder.
    juce::File workingFolder {};                       // the tool's current folder, when given
    // When both this and standardInputFile are given, the pipe is what the child takes as its
    // standard input.
    std::optional<juce::MemoryBlock> standardInput {}; // fed to the tool through a pipe
    juce::File standardInputFile {};                   // or opened from this file, when given
    // The pipe is drained by a thread while the tool runs, so output longer than the pipe's buffer
    // cannot stall the tool.
    bool standardOutputToPipe = false;              // read through a pipe into ToolRun::standardOutputBytes
    // Entries given here replace inherited ones of the same name; every other inherited variable
    // is passed on.
    std::vector<std::string> environment {};         // "NAME=value" entries set for the tool
    // Used as both group and user id, so that a test run as root can see the permissions root
    // itself would ignore.
    std::optional<uid_t> user {};                    // the user the tool runs as, when given
};

/** For a thread that writes into a pipe: a tool that ends before it read everything
    leaves the thread an EPIPE rather than the whole test a SIGPIPE. */
void blockPipeSignal()
{
    sigset_t pipeSignal;
    sigemptyset (&pipeSignal);
    sigaddset (&pipeSignal, SIGPIPE);
    // pthread_sigmask changes only the calling thread's mask; the test's other threads keep their
    // handling of SIGPIPE.
    pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);
}

/** Runs the tool with its standard output and error in files of their own, so that a
    test sees which stream a line was on. */
ToolRun runTool (const juce::StringArray& arguments, const RunOptions& options = {})
{
    // execve does not search PATH, so the macro must hold a path to the executable, which also
    // becomes argv[0].
    std::vector<std::string> command { ZERNO_TRANSCRIBE_TOOL };

    for (const auto& argument : arguments)
        command.push_back (argument.toStdString());

    // argv holds pointers into command's strings, which must not change until execve has copied
    // them into the new program.
    std::vector<char*> argv;

    for (auto& word : command)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    // Overrides go first, then each inherited entry whose name none of them sets, so every name
    // appears once: given TMPDIR=/x, the test's own TMPDIR is dropped.
    std::vector<std::string> environment (options.environment);

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        // The name is the text before the first '='; an entry without one is compared whole.
        const std::string_view name (*entry, std::strcspn (*entry, "="));
        // Matching on the name followed by '=' keeps an override of TMP from dropping TMPDIR,
        // which merely starts with it.
        const auto overridden = std::any_of (options.environment.begin(), options.environment.end(),
                                             [name] (const std::string& set) { return set.starts_with (std::string (name) + "="); });

        if (! overridden)
            environment.push_back (*entry);
    }

    std::vector<char*> envp;

    for (auto& entry : environment)
        envp.push_back (entry.data());

    envp.push_back (nullptr);

    // The tool writes into these through descriptors; toolLines reads them back and they are
    // removed when the run returns.
    const juce::TemporaryFile out, err;
    const auto openForWriting = [] (const juce::File& file)
    {
        // O_CLOEXEC keeps this descriptor out of the exec'd tool; only the copy dup2 makes onto
        // descriptor 1 or 2, which does not carry the flag, reaches it.
        return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };

    int inputPipe[2] = { -1, -1 }, outputPipe[2] = { -1, -1 };
    const auto outFile = openForWriting (out.getFile()), errFile = openForWriting (err.getFile());
    // -1 when no file is given; the child then leaves standard input as it inherited it, unless an
    // input pipe was made.
    const auto inFile = options.standardInputFile != juce::File()
                          ? ::open (options.standardInputFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC)
                          : -1;
    // Converted before fork, so the child only reads a string that already exists.
    const auto workingFolder = options.workingFolder.getFullPathName().toStdString();

    // The pipes are close-on-exec too: if the tool inherited their spare ends, the reader would
    // not see end of file and the feeder would not get EPIPE.
    if ((options.standardInput.has_value() && ::pipe2 (inputPipe, O_CLOEXEC) != 0)
        || (options.standardOutputToPipe && ::pipe2 (outputPipe, O_CLOEXEC) != 0))
        ADD_FAILURE() << "no pipe: " << std::strerror (errno);

    ToolRun run;
    const auto child = ::fork();

    if (child == 0)
    {
        // Only calls that are safe in the child of a process with threads, up to exec.
        if (inputPipe[0] >= 0 || inFile >= 0)
            ::dup2 (inputPipe[0] >= 0 ? inputPipe[0] : inFile, STDIN_FILENO);

        ::dup2 (outputPipe[1] >= 0 ? outputPipe[1] : outFile, STDOUT_FILENO);
        ::dup2 (errFile, STDERR_FILENO);

        // Distinct exit codes tell which step in the child failed: 126 for chdir, 125 for the
        // change of user and 127 for execve, all seen as ToolRun::exitCode.
        if (! workingFolder.empty() && ::chdir (workingFolder.c_str()) != 0)
            ::_exit (126);

        // setgid comes first, because once setuid has left root the process may no longer change
        // its group.
        if (options.user.has_value() && (::setgid (*options.user) != 0 || ::setuid (*options.user) != 0))
            ::_exit (125);

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    // The parent closes its copies of the child's ends at once: the reader sees end of file only
    // when no process holds the output pipe's write end, and the feeder gets EPIPE only when none
    // holds the input pipe's read end.
    for (const auto fd : { inputPipe[0], outputPipe[1], outFile, errFile, inFile })
        if (fd >= 0)
            ::close (fd);

    // Standard input is written from a thread while the parent waits, because a pipe's buffer is
    // bounded: a larger input blocks its writer until the tool reads, and the tool may not read
    // everything before it writes.
    std::thread feeder ([&]
    {
        // No input pipe was made: the tool reads an inherited standard input or the file opened
        // above.
        if (inputPipe[1] < 0)
            return;

        blockPipeSignal();

        const auto* bytes = static_cast<const char*> (options.standardInput->getData());

        // write may take only part of what it is given on a pipe, so the loop goes on from where
        // the last write stopped.
        for (size_t done = 0; done < options.standardInput->getSize();)
        {
            const auto written = ::write (inputPipe[1], bytes + done, options.standardInput->getSize() - done);

            // A failure, such as EPIPE once the tool has closed its input, ends the feeding; the
            // write end is still closed below, which is the tool's end of file.
            if (written <= 0)
                break;

            done += (size_t) written;
        }

        ::close (inputPipe[1]);
    });

    // Drains standard output while the tool runs; without it a tool writing more than the pipe
    // holds would block and waitpid would not return.
    std::thread reader ([&]
    {
        if (outputPipe[0] < 0)
            return;

        char buffer[4096];

        // read returns 0 at end of file, once every holder of the write end has closed it, and -1
        // on an error; both end the loop.
        for (ssize_t got; (got = ::read (outputPipe[0], buffer, sizeof (buffer))) > 0;)
            run.standardOutputBytes.append (buffer, (size_t) got);

        ::close (outputPipe[0]);
    });

    int status = 0;

    if (child < 0)
        ADD_FAILURE() << "could not start " << ZERNO_TRANSCRIBE_TOOL;
    else
        ::waitpid (child, &status, 0);

    // Joined after the child has been reaped: the feeder has finished or failed its write, and the
    // reader has seen end of file.
    feeder.join();
    reader.join();

    // E.g. a tool killed by SIGSEGV, signal 11, reports 139.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    // With standard output piped its bytes are in standardOutputBytes and the file was not written
    // to, so the text stays empty.
    run.standardOutput = options.standardOutputToPipe ? juce::String() : toolLines (out.getFile());
    run.standardError = toolLines (err.getFile());
    run.output = (run.standardOutput + "\n" + run.standardError).trim();
    return run;
}

/** The lines of standard error other than the status line "Wrote N notes to FILE". */
juce::String messagesOf (const ToolRun& run)
{
    // Every line starting with "Wrote " is dropped wherever it stands, so a run with nothing else
    // to say gives an empty string that tests compare with "".
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (run.standardError))
        if (! line.startsWith ("Wrote "))
            lines.add (line);

    return lines.joinIntoString ("\n").trimEnd();
}

// Each test works in a folder of its own; snapshot compares it before and after a refusal to show
// that nothing was left or changed.
class TranscribeTool : public ::testing::Test
{
protected:
    // Supplies a unique path only; SetUp creates a directory at it, and TearDown removes it with
    // everything the tool and the test wrote.
    juce::TemporaryFile folderFile;
    juce::File folder;

    void SetUp() override
    {
        folder = folderFile.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** A 16-bit WAV of a 440 Hz tone. */
    juce::File writeWav (const juce::String& name, double seconds, int channels = 1)
    {
        // The tone is at 0.3 of full scale, in 16-bit samples at 44.1 kHz.
        return writeTone (name, juce::WavAudioFormat(), seconds, channels);
    }

    juce::File writeTone (const juce::String& name, juce::AudioFormat&& format, double seconds, int channels)
    {
        return writeSamples (name, std::move (format), seconds, channels, 16, SyntheticAudioReader::sine (440.0, 44100.0, 0.3f));
    }

    /** A file of 44.1 kHz audio whose every channel holds the given samples. */
    juce::File writeSamples (const juce::String& name, juce::AudioFormat&& format, double seconds, int channels,
                             int bitsPerSample, const SyntheticAudioReader::SampleFunction& samples)
    {
        constexpr double rate = 44100.0;
        const auto file = folder.getChildFile (name);
        // The length is truncated to whole frames: 0.5 s is 22050 frames, 1.3 s is 57330.
        juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));

        // The function is called with the frame index and the channel, so a function that depends
        // on the channel gives channels that differ.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, samples (i, c));

        // The writer is handed the file's stream; a writer that cannot be made fails the test, and
        // the path is still returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), rate,
                                                                                 (unsigned int) channels, bitsPerSample, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

        return file;
    }

    // Replaces whatever the file held with exactly these bytes, for inputs laid out by hand.
    juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** Every file and folder below the test folder with its content, to show that a run changed nothing. */
    juce::StringArray snapshot() const
    {
        juce::StringArray entries;

        // Hidden files included: the tool's temporary files are hidden. Links are listed, not entered.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto& file = entry.getFile();

            // A link is listed with its target and not read through, so a dangling link or a loop
            // of links is recorded as it stands.
            if (file.isSymbolicLink())
            {
                entries.add (file.getRelativePathFrom (folder) + " -> " + file.getNativeLinkedTarget());
                continue;
            }

            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // The content is hashed rather than kept; a folder loads no bytes and is marked by its
            // trailing slash instead.
            const auto hash = std::hash<std::string_view> {} ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });
            entries.add (file.getRelativePathFrom (folder) + (file.isDirectory() ? "/" : " " + juce::String::toHexString ((juce::int64) hash)));
        }

        // Sorted, so the iterator's order does not matter and two snapshots compare equal when the
        // same paths hold the same contents.
        entries.sort (false);
        return entries;
    }

    /** Runs the tool and expects it to refuse with one line on standard error and nothing else. */
    void expectRefusal (const juce::StringArray& arguments, const juce::String& message, const juce::File& workingFolder = {})
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto before = snapshot();
        // The braces set only the first field of RunOptions, the working folder; the rest keep
        // their defaults.
        const auto run = runTool (arguments, { workingFolder });

        // Status 1 is a refusal of an input or an output; usage errors give 2 and are checked by
        // their own tests.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardOutput, "");
        // Exactly one line: the error alone, with no status line or usage text.
        EXPECT_EQ (juce::StringArray::fromLines (run.standardError).size(), 1) << run.standardError;
        EXPECT_TRUE (run.standardError.startsWith ("zerno-transcribe: error: ")) << run.standardError;
        EXPECT_TRUE (run.standardError.contains (message)) << run.standardError;
        // Compared last: a refusal must not leave a temporary file or a partial output, nor change
        // a file that was there before.
        EXPECT_EQ (snapshot(), before) << "the run left or changed files";
    }
};

/** The onset seconds of a TSV the tool wrote. */
std::vector<double> tsvOnsets (const juce::File& tsv)
{
    std::vector<double> onsets;

    // Only the first tab-separated field is parsed; blank lines are skipped.
    for (const auto& line : juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd()))
        if (line.isNotEmpty())
            onsets.push_back (line.upToFirstOccurrenceOf ("\t", false, false).getDoubleValue());

    return onsets;
}

/** Replaces the 4 bytes after the first occurrence of a tag with a little-endian number. */
void patchAfter (const juce::File& file, const char* tag, juce::uint32 value)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto* end = data + bytes.getSize();
    // The first occurrence in the whole file is taken, so for a WAV "RIFF" is at byte 0 and its
    // size field at bytes 4 to 7; a tag that does not occur stops the test.
    const auto* at = std::search (data, end, tag, tag + std::strlen (tag));
    ASSERT_NE (at, end);
    const auto offset = (size_t) (at - data) + std::strlen (tag);
    // Written low byte first, as RIFF and chunk sizes are: 0xffffffff becomes four bytes of 0xff.
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

TEST_F (TranscribeTool, BadInputsGiveOneErrorLineAndStatusOne)
{
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("these are not samples"));

    // A valid WAV header with no sample frames.
    const auto emptyWav = folder.getChildFile ("empty.wav");
    {
        juce::WavAudioFormat wav;
        // The writer is dropped at the end of this block without a frame written, leaving a stereo
        // 16-bit header whose data is empty.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (emptyWav.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }

    struct Case
    {
        juce::File input;
        juce::String message;
    };

    // More channels than the tool mixes: 0.501 s at 1 kHz.
    using namespace chunkfiles;
    // 1441 channels of 32-bit samples at 1 kHz: 501 frames of 1441 × 4 bytes are 0.501 s, just
    // over the half-second minimum, so only the channel count is left to refuse.
    const auto wideWav = writeBytes ("wide.wav", form ("RIFF", "WAVE", { { "fmt ", wavFormat (1441, 1000, 32) }, { "data", silence (501, 1441 * 4) } }));
    // The AIFF the same way with 2881 channels of 16-bit samples, 2881 × 2 bytes a frame.
    const auto wideAiff = writeBytes ("wide.aiff", form ("FORM", "AIFF", { { "COMM", aiffCommon (2881, 501, 16, 1000) },
                                                                          { "SSND", aiffSound (silence (501, 2881 * 2)) } }));

    // Chunks that cannot be followed.
    const auto tone = pcm16 ([] (juce::int64 i) { return 0.3f * (float) std::sin ((double) i * 0.0627); }, 44100, true);
    // One second of a mono tone whose COMM chunk's size field is replaced by the given value while
    // the chunk's bytes stay as they are.
    const auto aiffWithCommSize = [&] (const juce::String& name, juce::uint32 size)
    {
        return writeBytes (name, form ("FORM", "AIFF", { { "COMM", aiffCommon (1, 44100, 16, 44100), size }, { "SSND", aiffSound (tone) } }));
    };

    // Each case is refused with status 1 and one line containing its message, and the run leaves
    // the folder as it found it.
    const Case cases[] = {
        { folder.getChildFile ("missing.wav"), "no such file" },
        { notAudio, "not an audio file" },
        { emptyWav, "no audio in" },
        { folder, "is a folder" },
        { writeWav ("half-second.wav", 0.5, 2), "too short to analyse" },
        { wideWav, "cannot read " + wideWav.getFullPathName() + ": it has 1441 channels, more than the 64 the tool mixes" },
        { wideAiff, "cannot read " + wideAiff.getFullPathName() + ": it has 2881 channels, more than the 64 the tool mixes" },
        { aiffWithCommSize ("comm-size-0.aiff", 0), "is damaged: its Audio IFF (aiff) header cannot be read" },
        { aiffWithCommSize ("comm-size-26.aiff", 26), "no audio in" },
        { aiffWithCommSize ("comm-size-past-end.aiff", 1 << 20), "no audio in" },
        { writeBytes ("no-ds64.wav", form ("RF64", "WAVE", { { "fmt ", wavFormat (1, 44100, 16) }, { "data", tone } }, 0xffffffffu)),
          "not an audio file in a format the tool reads" },
        { writeBytes ("no-data.wav", form ("RIFF", "WAVE", { { "fmt ", wavFormat (1, 44100, 16) }, { "LIST", tone } })),
          "is damaged: its WAV / WAVE (Waveform Audio) (wav) header cannot be read" },
        // 800 bytes at 4 Hz: a hundred seconds of audio to analyse.
        { writeBytes ("4-hz.wav", form ("RIFF", "WAVE", { { "fmt ", wavFormat (1, 4, 16) }, { "data", silence (400, 2) } })),
          "cannot read " + folder.getChildFile ("4-hz.wav").getFullPathName() + ": its sample rate is 4 Hz, below the 1000 Hz the tool reads" },
    };

    // Every case names the same output, which the snapshot shows was not created.
    for (const auto& c : cases)
        expectRefusal ({ c.input.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() }, c.message);
}

TEST_F (TranscribeTool, NotesEndAtTheEndOfTheAudio)
{
    // A tone held to the end, as the plug-in's MIDI export ends a note at the end of its clip.
    const auto held = writeSamples ("held.wav", juce::WavAudioFormat(), 1.3, 1, 16, SyntheticAudioReader::sine (440.0, 44100.0, 0.5f));
    const auto tsv = folder.getChildFile ("held.tsv");
    // --tsv writes one line per note: onset, end, pitch and velocity, separated by tabs.
    const auto run = runTool ({ held.getFullPathName(), "-o", folder.getChildFile ("held.mid").getFullPathName(), "--tsv", tsv.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 1) << tsv.loadFileAsString();
    // The end must be the audio's own length, 57330 frames at 44.1 kHz, i.e. 1.3 s.
    EXPECT_DOUBLE_EQ (juce::StringArray::fromTokens (lines[0], "\t", "")[1].getDoubleValue(), 1.3);
}

TEST_F (TranscribeTool, BadOutputPathsAreRefusedBeforeTheAnalysisAndNothingIsWritten)
{
    const auto input = writeWav ("tone.wav", 1.0);
    const auto earlierMidi = folder.getChildFile ("earlier.mid");
    // An existing file, whose contents the snapshot shows untouched after each refusal that names
    // it.
    ASSERT_TRUE (earlierMidi.replaceWithText ("a MIDI file of the user's"));

    const auto emptyFolder = folder.getChildFile ("empty");
    const auto fullFolder = folder.getChildFile ("full");
    ASSERT_TRUE (emptyFolder.createDirectory());
    ASSERT_TRUE (fullFolder.getChildFile ("keep.txt").create());

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    // Not created, so a path below it has no folder to go into.
    const auto missingFolder = folder.getChildFile ("missing");

    // Two links that name each other: written, one would become a file.
    const auto loopA = folder.getChildFile ("loop-a.mid"), loopB = folder.getChildFile ("loop-b.mid");
    // loopA is made first, pointing at loopB before loopB exists; the second call closes the loop.
    ASSERT_TRUE (loopB.createSymbolicLink (loopA, false));
    ASSERT_TRUE (loopA.createSymbolicLink (loopB, false));

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };

    // Each path is refused before the input is analysed; "both" is the refusal of -o and --tsv
    // leading to the same file.
    const Case cases[] = {
        { { path (input), "-o", path (emptyFolder) }, "is a folder" },
        { { path (input), "-o", path (fullFolder) }, "is a folder" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (emptyFolder) }, "is a folder" },
        { { path (input), "-o", path (missingFolder.getChildFile ("out.mid")) }, "does not exist" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (missingFolder.getChildFile ("out.tsv")) }, "does not exist" },
        { { path (input), "-o", path (input) }, "is the input file" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (earlierMidi) }, "both" },
        { { path (input), "-o", path (loopA) },
          "cannot write " + path (loopA) + ": its links lead round in a loop (" + path (loopA) + " -> " + path (loopB) + " -> " + path (loopA) + ")" },
    };

    for (const auto& c : cases)
        expectRefusal (c.arguments, c.message);
}

TEST_F (TranscribeTool, PathsThatNameTheInputOrAnExistingFileUnaskedAreRefused)
{
    const auto input = writeWav ("take.wav", 1.0);
    // A link to the test folder itself, so sameFolder/take.wav is the input under another name.
    const auto sameFolder = folder.getChildFile ("same");
    const auto inputLink = folder.getChildFile ("take-link.wav");
    const auto existingMidi = folder.getChildFile ("take.mid");
    // inputLink is made pointing at the input.
    ASSERT_TRUE (input.createSymbolicLink (inputLink, false));
    ASSERT_TRUE (folder.createSymbolicLink (sameFolder, false));
    ASSERT_TRUE (existingMidi.replaceWithText ("the MIDI the take was rendered from"));

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };

    // Paths are compared by the file they reach: through a link to the input, through the linked
    // folder, or two spellings of one new file.
    const Case cases[] = {
        { { path (inputLink), "-o", path (input) }, "is the input file" },
        { { path (input), "-o", path (inputLink) }, "is the input file" },
        { { path (input), "-o", path (sameFolder.getChildFile ("take.wav")) }, "is the input file" },
        { { path (input), "-o", path (existingMidi), "--tsv", path (sameFolder.getChildFile ("take.wav")) }, "is the input file" },
        { { path (input), "-o", path (folder.getChildFile ("new.mid")), "--tsv", path (sameFolder.getChildFile ("new.mid")) }, "both" },
        { { path (input), "-o", path (inputLink.getSiblingFile ("x.mid")), "--tsv", path (sameFolder.getChildFile ("x.mid")) }, "both" },
    };

    // After these, a run with the test folder as working folder and no -o, so the relative
    // take.wav would default to take.mid, which exists.
    for (const auto& c : cases)
        expectRefusal (c.arguments, c.message);

    // Without -o, the file beside the take is not replaced.
    expectRefusal ({ "take.wav" }, existingMidi.getFullPathName() + " exists already and is not replaced: -o names the MIDI file to write", folder);
}

TEST_F (TranscribeTool, DevicesAndFifosAreWrittenIntoAndLinksKept)
{
    const auto input = writeWav ("take.wav", 1.0);
    // A MIDI file starts with "MThd" and its 14-byte header; a size above 14 means something
    // follows the header.
    const auto isMidi = [] (const juce::MemoryBlock& bytes) { return bytes.getSize() > 14 && std::memcmp (bytes.getData(), "MThd", 4) == 0; };
    // lstat reports a link as a link, so the checks see whether the tool put a regular file in
    // place of a device, a FIFO or a link.
    const auto fileType = [] (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : 0;
    };

    // A null device made here, never the system's own: the tests run as root.
    const auto nullDevice = folder.getChildFile ("null");
    ASSERT_EQ (::mknod (nullDevice.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0) << std::strerror (errno);
    {
        const auto run = runTool ({ input.getFullPathName(), "-o", nullDevice.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // The device is still a character device: the tool wrote into it rather than replacing it.
        EXPECT_EQ (fileType (nullDevice), S_IFCHR);
    }

    // A FIFO's reader gets the file.
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0666), 0);
    {
        // Held open until the tool has ended, so that the reader sees the end then, whether
        // or not the tool wrote to the FIFO.
        const auto keeper = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR);
        ASSERT_GE (keeper, 0);

        juce::MemoryBlock received;
        // Reads the FIFO to end of file, which comes once the tool has ended and the keeper is
        // closed.
        std::thread reader ([&]
        {
            juce::FileInputStream in (fifo);
            in.readIntoMemoryBlock (received);
        });

        const auto run = runTool ({ input.getFullPathName(), "-o", fifo.getFullPathName() });
        ::close (keeper);
        // Joined only after the keeper is closed; until then the FIFO still has a writer and the
        // reader would wait on.
        reader.join();

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (isMidi (received));
        EXPECT_EQ (fileType (fifo), S_IFIFO);
    }

    // Standard output when it is a pipe, by the names the system gives it: it carries the
    // MIDI file and nothing else, the status line going to standard error.
    const auto reference = folder.getChildFile ("reference.mid");
    // The same input written to a regular file gives the bytes the pipe must carry.
    ASSERT_EQ (runTool ({ input.getFullPathName(), "-o", reference.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock referenceBytes;
    ASSERT_TRUE (reference.loadFileAsData (referenceBytes));

    // Both names lead to the tool's own descriptor 1, which runTool made a pipe.
    for (const auto* name : { "/dev/stdout", "/proc/self/fd/1" })
    {
        SCOPED_TRACE (name);
        // Only the designated field is set; the rest of RunOptions keeps its defaults.
        const auto run = runTool ({ input.getFullPathName(), "-o", name }, { .standardOutputToPipe = true });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.standardOutputBytes, referenceBytes);
        // The status line names what the user passed, not what it resolved to; the comparison
        // ignores case.
        EXPECT_TRUE (run.standardError.matchesWildcard ("Wrote * notes to " + juce::String (name), false)) << run.standardError;
    }

    // A link keeps pointing at its target, which now holds the MIDI file.
    const auto target = folder.getChildFile ("elsewhere/target.mid");
    const auto link = folder.getChildFile ("link.mid");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("an earlier result"));
    // link is made pointing at target, which holds text before the run.
    ASSERT_TRUE (target.createSymbolicLink (link, false));
    {
        const auto run = runTool ({ input.getFullPathName(), "-o", link.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (fileType (link), S_IFLNK);
        EXPECT_EQ (link.getLinkedTarget(), target);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes));
        EXPECT_TRUE (isMidi (bytes));
        // The folder holds target.mid alone: a file staged beside the target and not renamed into
        // place would make two.
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "temporary files were left";
    }
}

TEST_F (TranscribeTool, LengthFieldsThatDisagreeWithTheFileAreAnalysedAsTheFileHolds)
{
    // Ten seconds of 16-bit mono samples at 44.1 kHz: 10 × 44100 × 2 = 882000 bytes.
    constexpr juce::uint32 dataBytes = 10 * 44100 * 2;
    const auto clean = writeSamples ("clean.wav", juce::WavAudioFormat(), 10.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    juce::MemoryBlock cleanBytes;
    ASSERT_TRUE (clean.loadFileAsData (cleanBytes));

    // Keeps the clean file's first keptBytes, appends the given bytes, then rewrites the RIFF and
    // data size fields when given; e.g. cut.wav keeps all but the last 441000 bytes, 5 s, while
    // its header still claims 10 s.
    const auto variant = [&] (const juce::String& name, size_t keptBytes, std::optional<juce::uint32> riffSize,
                              std::optional<juce::uint32> dataSize, const juce::MemoryBlock& appended = {})
    {
        const auto file = folder.getChildFile (name);
        juce::MemoryBlock bytes (cleanBytes.getData(), keptBytes);
        bytes.append (appended.getData(), appended.getSize());
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        if (riffSize.has_value())
            patchAfter (file, "RIFF", *riffSize);

        if (dataSize.has_value())
            patchAfter (file, "data", *dataSize);

        return file;
    };

    // A chunk of text after the samples, as many editors write.
    juce::MemoryOutputStream list;
    // The chunk is 24 bytes: its 8-byte header, then 16 of content, namely "INFO", the "ISFT"
    // subchunk's name and size, and its 4 bytes of text.
    list.write ("LIST", 4);
    list.writeInt (16);
    list.write ("INFOISFT", 8);
    list.writeInt (4);
    list.write ("tool", 4);

    // An AIFF cut short the same way.
    const auto aiff = writeSamples ("cut.aiff", juce::AiffAudioFormat(), 10.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    // Half the sample bytes, 441000 or 5 s, are cut from the end, while the header still claims 10
    // s.
    ASSERT_TRUE (aiff.getSize() > dataBytes);
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (aiff.loadFileAsData (bytes));
        ASSERT_TRUE (aiff.replaceWithData (bytes.getData(), bytes.getSize() - dataBytes / 2));
    }

    const auto whole = cleanBytes.getSize();
    // A RIFF size counts everything after its own 8 bytes: the whole file less 8, plus the chunk
    // appended.
    const auto withList = (juce::uint32) (whole - 8 + list.getDataSize());

    // The same melody in chunks laid out by hand.
    using namespace chunkfiles;
    // Frames in ten seconds at 44.1 kHz: 441000.
    constexpr juce::uint32 tenSeconds = 10 * 44100;
    const auto melody = SyntheticAudioReader::melody (44100.0);
    const auto melodyBytes = [&melody] (bool bigEndian) { return pcm16 ([&melody] (juce::int64 i) { return melody (i, 0); }, tenSeconds, bigEndian); };
    // WAV samples are little-endian, AIFF samples big-endian.
    const auto wavMelody = melodyBytes (false), aiffMelody = melodyBytes (true);
    const auto fmt = wavFormat (1, 44100, 16);
    const auto comm = [] (juce::uint32 frames) { return aiffCommon (1, frames, 16, 44100); };
    // More than a 32-bit size field can hold, so such sizes stand only in the ds64 chunk.
    const juce::uint64 fiveGigabytes = 5'000'000'000;

    const auto claims = [] (const juce::File& file, const char* claimed, const char* held)
    {
        return "the header of " + file.getFullPathName() + " claims " + claimed + " of audio, the file holds " + held + ": analysing those";
    };

    struct Case
    {
        juce::File input;
        double analysedSeconds;
        juce::String warning;
    };

    const auto cutWav = variant ("cut.wav", whole - dataBytes / 2, {}, {});
    const auto tenfold = variant ("tenfold.wav", whole, {}, dataBytes * 10);
    const auto tenth = variant ("tenth.wav", whole, {}, dataBytes / 10);
    // COMM comes after the samples and claims 3600 × 44100 frames, an hour.
    const auto commAfterSound = writeBytes ("comm-after-ssnd.aiff", form ("FORM", "AIFF", { { "SSND", aiffSound (aiffMelody) }, { "COMM", comm (3600 * 44100) } }));
    // COMM claims 20 s while SSND holds 10 s; the ANNO chunk after the samples must not be read as
    // audio.
    const auto commClaimsMore = writeBytes ("comm-claims-more.aiff", form ("FORM", "AIFF", { { "COMM", comm (2 * tenSeconds) }, { "SSND", aiffSound (aiffMelody) },
                                                                                          { "ANNO", silence (44100, 2) } }));
    // The ds64 chunk claims 2.5e9 frames, 56689.34 s at 44.1 kHz, while the data chunk holds the
    // 10 s melody.
    const auto rf64Claiming = writeBytes ("claiming.rf64", form ("RF64", "WAVE", { { "ds64", dataSize64 (fiveGigabytes + 100, fiveGigabytes, fiveGigabytes / 2) },
                                                                                 { "fmt ", fmt }, { "data", wavMelody, 0xffffffffu } }, 0xffffffffu));
    // FFmpeg would read the second data chunk alone.
    const auto twoData = writeBytes ("two-data.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", wavMelody }, { "data", silence (tenSeconds, 2) } }));
    // Byte offset of the second data chunk: 12 for the RIFF header and form type, then the fmt
    // chunk and the first data chunk, each with its 8-byte header.
    const auto secondDataAt = 12 + 8 + fmt.getSize() + 8 + wavMelody.getSize();
    // Only the RIFF size is unknown; the data chunk still claims 10 s although half its bytes are
    // gone.
    const auto unknownCut = variant ("unknown-cut.wav", whole - dataBytes / 2, 0xffffffffu, {});

    // Each case gives the seconds the tool must analyse and the one warning expected, or none when
    // it is empty.
    const Case cases[] = {
        { variant ("unknown.wav", whole, 0xffffffffu, 0xffffffffu), 10.0, {} },
        { variant ("zero.wav", whole, 0u, 0u), 10.0, {} },
        { cutWav, 5.0, claims (cutWav, "10.00 s", "5.00 s") },
        { tenfold, 10.0, claims (tenfold, "100.00 s", "10.00 s") },
        // FFmpeg reads a data chunk as far as it claims.
        { tenth, 1.0, {} },
        { variant ("list.wav", whole, withList, {}, list.getMemoryBlock()), 10.0, {} },
        { aiff, 5.0, claims (aiff, "10.00 s", "5.00 s") },
        // Only a data size is mended where a pipe's writer left it unknown: this one is a claim.
        { unknownCut, 5.0, claims (unknownCut, "10.00 s", "5.00 s") },
        // A chunk header that ends exactly at the end of the file is a chunk.
        { writeBytes ("empty-chunk-at-end.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", wavMelody }, { "JUNK", {} } })), 10.0, {} },
        { writeBytes ("fmt-after-data.wav", form ("RIFF", "WAVE", { { "data", wavMelody }, { "fmt ", fmt } })), 10.0, {} },
        { commAfterSound, 10.0, claims (commAfterSound, "3600.00 s", "10.00 s") },
        { commClaimsMore, 10.0, claims (commClaimsMore, "20.00 s", "10.00 s") },
        // The samples start an odd byte after the offset field: misread, they are noise.
        { writeBytes ("offset.aiff", form ("FORM", "AIFF", { { "COMM", comm (tenSeconds) }, { "SSND", aiffSound (aiffMelody, 1) } })), 10.0, {} },
        { writeBytes ("whole.rf64", form ("RF64", "WAVE", { { "ds64", dataSize64 (4 + 36 + 8 + fmt.getSize() + 8 + wavMelody.getSize(), wavMelody.getSize(), tenSeconds) },
                                                           { "fmt ", fmt }, { "data", wavMelody, 0xffffffffu } }, 0xffffffffu)), 10.0, {} },
        { rf64Claiming, 10.0, claims (rf64Claiming, (juce::String ((double) fiveGigabytes / 2 / 44100, 2) + " s").toRawUTF8(), "10.00 s") },
        { twoData, 10.0, twoData.getFullPathName() + " holds a second data chunk at byte " + juce::String (secondDataAt) + ", which is ignored: analysing the first" },
    };

    // The clean file's onsets, from the same tool, are the reference for every case.
    const auto expected = [&]
    {
        const auto tsv = folder.getChildFile ("clean.tsv");
        EXPECT_EQ (runTool ({ clean.getFullPathName(), "-o", folder.getChildFile ("clean.mid").getFullPathName(), "--tsv", tsv.getFullPathName() }).exitCode, 0);
        return tsvOnsets (tsv);
    }();
    ASSERT_GE (expected.size(), 18u) << "the melody's notes are found";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getFileName());
        const auto tsv = c.input.withFileExtension (".tsv");
        const auto run = runTool ({ c.input.getFullPathName(), "-o", c.input.withFileExtension (".mid").getFullPathName(),
                                    "--tsv", tsv.getFullPathName() });

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (messagesOf (run), c.warning.isEmpty() ? juce::String() : "zerno-transcribe: warning: " + c.warning);

        // Every note of the part analysed, away from its end, and none after it.
        const auto found = tsvOnsets (tsv);
        const auto before = [] (const std::vector<double>& onsets, double limit)
        {
            return std::count_if (onsets.begin(), onsets.end(), [limit] (double onset) { return onset < limit; });
        };

        // Notes starting more than half a second before the analysed end must be as many as in the
        // clean run, since nearer the end the cut may change what is found; for cut.wav, onsets
        // below 4.5 s are counted.
        EXPECT_EQ (before (found, c.analysedSeconds - 0.5), before (expected, c.analysedSeconds - 0.5));
        // And no note may start at or past the end of what was analysed.
        EXPECT_EQ (before (found, c.analysedSeconds), (std::ptrdiff_t) found.size());
    }
}

TEST_F (TranscribeTool, MessagesSayWhatIsWrong)
{
    // A WAV whose samples are in a format of no codec.
    const auto unknownCodec = folder.getChildFile ("unknown-codec.wav");
    {
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        // The RIFF size: 36 bytes of form type, fmt chunk and data header, plus one second of
        // 8-byte frames.
        wav.writeInt (36 + 8 * 44100);
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        // Format tag 0x7777, one channel at 44.1 kHz, 8 bytes a frame and 64 bits a sample, then
        // one second of zero bytes.
        wav.writeShort (0x7777);
        wav.writeShort (1);
        wav.writeInt (44100);
        wav.writeInt (8 * 44100);
        wav.writeShort (8);
        wav.writeShort (64);
        wav.write ("data", 4);
        wav.writeInt (8 * 44100);
        wav.writeRepeatedByte (0, 8 * 44100);
        ASSERT_TRUE (unknownCodec.replaceWithData (wav.getData(), wav.getDataSize()));
    }

    const auto input = writeWav ("take.wav", 1.0);
    const auto aFile = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (aFile.replaceWithText ("not a folder"));

    // The refusal comes from reading, before any output is written, as the snapshot shows.
    expectRefusal ({ unknownCodec.getFullPathName() }, "cannot read " + unknownCodec.getFullPathName() + ": its audio is in a format FFmpeg does not decode");
    // A path whose parent is a regular file: the message names that parent as not a folder.
    expectRefusal ({ input.getFullPathName(), "-o", aFile.getChildFile ("out.mid").getFullPathName() },
                   "cannot write " + aFile.getChildFile ("out.mid").getFullPathName() + ": " + aFile.getFullPathName() + " is not a folder");

    // A WAV is read by its content whatever its name.
    for (const auto* name : { "take.wave", "take" })
    {
        SCOPED_TRACE (name);
        // The copy holds the same WAV bytes under a name without the .wav extension.
        ASSERT_TRUE (input.copyFileTo (folder.getChildFile (name)));
        const auto run = runTool ({ folder.getChildFile (name).getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.standardError.startsWith ("Wrote ")) << run.output;
    }

    // A write that fails names the file the user gave and the system's reason. A full
    // device made here, never the system's own: the tests run as root.
    const auto devices = folder.getChildFile ("devices");
    ASSERT_TRUE (devices.createDirectory());
    const auto full = devices.getChildFile ("full");
    ASSERT_EQ (::mknod (full.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)), 0) << std::strerror (errno);
    {
        const auto run = runTool ({ input.getFullPathName(), "-o", full.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1);
        // The message names the path the user gave and the system's reason in lower case.
        EXPECT_EQ (run.standardError, "zerno-transcribe: error: cannot write " + full.getFullPathName() + ": no space left on device");
    }
    ASSERT_TRUE (full.deleteFile());
}

TEST (StandardOutputToError, SendsStandardOutputToStandardErrorWhileItExists)
{
    const juce::TemporaryFile out, err;
    // Both stream buffers are flushed first, so nothing written earlier lands in the capture
    // files.
    std::cout.flush();
    std::fflush (nullptr);

    // Copies of the test's own descriptors 1 and 2, restored at the end so the test framework's
    // output goes back where it was.
    const auto savedOut = ::dup (STDOUT_FILENO);
    const auto savedErr = ::dup (STDERR_FILENO);
    const auto outFile = ::open (out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto errFile = ::open (err.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2 (outFile, STDOUT_FILENO);
    ::dup2 (errFile, STDERR_FILENO);

    // Written before the redirection, so it must stay on standard output.
    std::cout << "before" << std::endl;

    {
        // While this object lives, writes to descriptor 1 by any route, raw, through iostreams or
        // through stdio, end up in the standard error file.
        const StandardOutputToError engineMessages;
        (void) ::write (STDOUT_FILENO, "raw line\n", 9);
        std::cout << "engine line" << std::endl;
        std::printf ("runtime line\n"); // buffered: flushed when the redirection ends
    }

    std::cout << "after" << std::endl;

    // Flushed before the descriptors are restored, so anything still buffered goes to the capture
    // files.
    std::fflush (nullptr);
    ::dup2 (savedOut, STDOUT_FILENO);
    ::dup2 (savedErr, STDERR_FILENO);

    for (const auto fd : { savedOut, savedErr, outFile, errFile })
        ::close (fd);

    // Standard output holds only the lines from before and after; standard error holds the three
    // lines in the order they were written.
    EXPECT_EQ (out.getFile().loadFileAsString(), "before\nafter\n");
    EXPECT_EQ (err.getFile().loadFileAsString(), "raw line\nengine line\nruntime line\n");
}

TEST_F (TranscribeTool, UsageErrorsShowTheUsage)
{
    // No arguments, --tsv without its file, an unknown option, and standard input with --tsv but
    // no -o: each is a usage error with status 2.
    for (const auto& arguments : { juce::StringArray {}, juce::StringArray { "a.wav", "--tsv" }, juce::StringArray { "--bogus", "a.wav" },
                                   juce::StringArray { "-", "--tsv", "a.tsv" } })
    {
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: zerno-transcribe")) << run.output;
    }

    // Standard input has no name to make the MIDI file's from.
    EXPECT_TRUE (runTool ({ "-" }).standardError.contains ("error: reading standard input (-) needs -o to name the MIDI file"));
}

TEST_F (TranscribeTool, AnUnknownModelNameIsAUsageErrorBeforeTheInputIsRead)
{
    // The input does not exist: a run that got as far as reading it would end with status 1.
    const auto missing = folder.getChildFile ("missing.wav").getFullPathName();

    // Only exact model names are known: a short form, another case, a trailing space and an empty
    // name are all refused.
    for (const auto* name : { "piano", "Grand Piano", "grand piano ", "xyz", "" })
    {
        SCOPED_TRACE (name);
        const auto run = runTool ({ "--algo", name, missing });

        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.standardError.contains ("unknown model \"" + juce::String (name) + "\"")) << run.standardError;
        EXPECT_TRUE (run.standardError.contains ("\"general\", \"guitar dist\", \"grand piano\"")) << run.standardError;
        EXPECT_TRUE (run.standardError.contains ("usage: zerno-transcribe")) << run.standardError;
    }
}

TEST_F (TranscribeTool, HelpAndVersionFollowTheCommandLineConventions)
{
    for (const auto* option : { "--help", "-h" })
    {
        SCOPED_TRACE (option);
        // Asked for beside a mistake, the help is still shown.
        const auto run = runTool ({ "--bogus", option });

        // --help wins over the unknown option beside it: status 0 and nothing on standard error.
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.standardError, "");

        for (const auto* text : { "usage: zerno-transcribe", "\"general\"", "\"guitar dist\"", "\"grand piano\"",
                                  "MIDI 21 to 108", "--version", "0 success", "2 usage error" })
            EXPECT_TRUE (run.standardOutput.contains (text)) << text << "\n" << run.standardOutput;
    }

    // --version prints the name and version alone on standard output.
    const auto version = runTool ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.standardOutput, juce::String ("zerno-transcribe ") + ZERNO_PROJECT_VERSION);
}

TEST_F (TranscribeTool, DoubleDashEndsTheOptions)
{
    const auto tone = writeWav ("tone.wav", 1.0);

    // Names that would otherwise be read as options, including --help and --version.
    for (const auto* name : { "-take.wav", "--help", "--version" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (tone.copyFileTo (folder.getChildFile (name)));
        const auto midi = folder.getChildFile (juce::String (name) + ".mid");

        // The working folder is the test folder, so the relative name after "--" is the copy made
        // above.
        const auto run = runTool ({ "-o", midi.getFullPathName(), "--", name }, { folder });

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.standardError.startsWith ("Wrote ")) << run.output;
        EXPECT_TRUE (midi.existsAsFile());
    }

    // After "--" an option name is the input, so a second one is one input too many.
    EXPECT_EQ (runTool ({ "--", "-take.wav", "-o" }, { folder }).exitCode, 2);
}

TEST_F (TranscribeTool, NonFiniteSamplesAreAnalysedAsSilenceWithOneWarning)
{
    const auto melody = SyntheticAudioReader::melody (44100.0);
    // 100 NaN frames from 5 s and one infinity at 6 s, 101 non-finite samples in all; the melody
    // everywhere else.
    const auto damaged = [melody] (juce::int64 frame, int channel)
    {
        if (frame >= 5 * 44100 && frame < 5 * 44100 + 100)
            return std::numeric_limits<float>::quiet_NaN();

        return frame == 6 * 44100 ? std::numeric_limits<float>::infinity() : melody (frame, channel);
    };

    const auto transcribe = [this] (const juce::File& input)
    {
        const auto tsv = input.withFileExtension (".tsv");
        const auto run = runTool ({ input.getFullPathName(), "-o", input.withFileExtension (".mid").getFullPathName(),
                                    "--tsv", tsv.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;

        auto onsets = tsvOnsets (tsv);
        // Onsets from 4.5 to 6.5 s are dropped from both runs, half a second either side of the
        // damaged span.
        std::erase_if (onsets, [] (double onset) { return onset > 4.5 && onset < 6.5; });
        return std::pair (run, onsets);
    };

    // Written with 32 bits, so that NaN and infinity reach the file as such.
    const auto [cleanRun, expected] = transcribe (writeSamples ("clean.wav", juce::WavAudioFormat(), 10.0, 1, 32, melody));
    const auto [damagedRun, found] = transcribe (writeSamples ("damaged.wav", juce::WavAudioFormat(), 10.0, 1, 32, damaged));

    EXPECT_EQ (messagesOf (cleanRun), "");
    // The warning counts each non-finite sample: 100 NaN plus one infinity.
    EXPECT_EQ (messagesOf (damagedRun), "zerno-transcribe: warning: 101 samples of " + folder.getChildFile ("damaged.wav").getFullPathName()
                                             + " are not finite (NaN or infinity) and were analysed as silence");
    EXPECT_GE (expected.size(), 14u) << "the melody's notes are found";
    // Outside the dropped span the same number of notes is found.
    EXPECT_EQ (found.size(), expected.size());
}

TEST_F (TranscribeTool, WritesTheExampleAsMidiAndTsv)
{
    const auto example = testsupport::sourceDirectory().getChildFile ("resources/examples/piano-example.flac");
    const auto midi = folder.getChildFile ("example.mid");
    const auto tsv = folder.getChildFile ("example.tsv");

    // --algo chooses the model by its full name.
    const auto run = runTool ({ "--algo", "grand piano", example.getFullPathName(), "-o", midi.getFullPathName(),
                                "--tsv", tsv.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Standard output carries only what is asked to be written there: the status line and
    // anything the engine says go to standard error.
    EXPECT_EQ (run.standardOutput, "");
    // The status line is the last line of standard error; lines before it may come from the
    // engine.
    EXPECT_TRUE (juce::StringArray::fromLines (run.standardError).strings.getLast().matchesWildcard ("Wrote * notes to " + midi.getFullPathName() + "*", false))
        << run.output;
    // Only the MIDI file and the TSV are in the folder after the run.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "temporary files were left";

    juce::FileInputStream in (midi);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    // Two tracks; the notes are read from the second, index 1.
    ASSERT_EQ (file.getNumTracks(), 2);

    int noteOns = 0;
    for (const auto* event : *file.getTrack (1))
        noteOns += event->message.isNoteOn() ? 1 : 0;

    const auto lines = juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd());
    EXPECT_GT (noteOns, 0);
    // The TSV has one line for each note-on in the MIDI file.
    EXPECT_EQ (lines.size(), noteOns);

    for (const auto& line : lines)
    {
        // Each line is onset, end, pitch and velocity; the end follows the onset, the pitch is
        // below 128 and the velocity from 1 to 127.
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        ASSERT_EQ (fields.size(), 4) << line;
        EXPECT_LE (0.0, fields[0].getDoubleValue()) << line;
        EXPECT_LT (fields[0].getDoubleValue(), fields[1].getDoubleValue()) << line;
        EXPECT_TRUE (juce::isPositiveAndBelow (fields[2].getIntValue(), 128)) << line;
        EXPECT_TRUE (fields[3].getIntValue() >= 1 && fields[3].getIntValue() <= 127) << line;
    }
}

TEST_F (TranscribeTool, AFlacCutShortIsAnalysedAsFarAsItsStreamGoesWithOneWarning)
{
    const auto melody = SyntheticAudioReader::melody (44100.0);
    const auto transcribe = [this] (const juce::File& input)
    {
        const auto tsv = input.withFileExtension (".tsv");
        const auto run = runTool ({ input.getFullPathName(), "-o", input.withFileExtension (".mid").getFullPathName(), "--tsv", tsv.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return std::pair (run, tsvOnsets (tsv));
    };

    const auto [wholeRun, expected] = transcribe (writeSamples ("whole.flac", juce::FlacAudioFormat(), 10.0, 1, 16, melody));
    ASSERT_GE (expected.size(), 18u) << "the melody's notes are found";
    EXPECT_EQ (messagesOf (wholeRun), "");

    // STREAMINFO still claims ten seconds; the framework's reader gives silence after the cut.
    const auto cut = folder.getChildFile ("cut.flac");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile ("whole.flac").loadFileAsData (bytes));
        // Half the file's bytes are kept, cutting the stream among its frames.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    const auto [cutRun, found] = transcribe (cut);
    const auto warning = messagesOf (cutRun);
    const auto prefix = "zerno-transcribe: warning: the header of " + cut.getFullPathName() + " claims 10.00 s of audio, the file holds ";
    ASSERT_TRUE (warning.startsWith (prefix) && warning.endsWith (" s: analysing those")) << warning;

    // The frames decoded before the cut: about half, in whole FLAC frames.
    const auto held = warning.fromFirstOccurrenceOf (prefix, false, false).getDoubleValue();
    // The seconds the file holds are the number just after the prefix, e.g. "5.12 s: analysing
    // those" gives 5.12.
    EXPECT_GT (held, 3.0);
    EXPECT_LT (held, 7.0);

    const auto before = [] (const std::vector<double>& onsets, double limit)
    {
        return std::count_if (onsets.begin(), onsets.end(), [limit] (double onset) { return onset < limit; });
    };

    // As for the cut WAVs: notes more than half a second before the held end match the whole
    // file's, and none starts past it.
    EXPECT_EQ (before (found, held - 0.5), before (expected, held - 0.5));
    EXPECT_EQ (before (found, held), (std::ptrdiff_t) found.size());
}

TEST_F (TranscribeTool, InputsThatCanBeReadOnlyOnceAreReadWhole)
{
    // Four seconds of the melody; its notes read from the file itself are the reference for every
    // route below.
    const auto input = writeSamples ("melody.wav", juce::WavAudioFormat(), 4.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));

    const auto out = folder.getChildFile ("out.mid");
    const auto tsv = folder.getChildFile ("out.tsv");
    const auto reading = [&] (const juce::String& inputArgument)
    {
        return juce::StringArray { inputArgument, "-o", out.getFullPathName(), "--tsv", tsv.getFullPathName() };
    };

    ASSERT_EQ (runTool (reading (input.getFullPathName())).exitCode, 0);
    const auto expected = tsvOnsets (tsv);
    ASSERT_GE (expected.size(), 6u) << "the melody's notes are found";

    // A FIFO's writer, started once the tool runs: the tool opens the FIFO, reads it to its end.
    const auto fifo = folder.getChildFile ("take.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0666), 0);
    // The writer thread is started before the tool and joined after it, because its open of the
    // FIFO blocks until the tool opens it to read.
    const auto throughFifo = [&]
    {
        std::thread writer ([&]
        {
            blockPipeSignal();
            // Blocks until the tool opens the FIFO for reading; the whole file is then written in
            // one call.
            const auto to = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
            EXPECT_EQ (::write (to, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
            ::close (to);
        });

        const auto run = runTool (reading (fifo.getFullPathName()));
        writer.join();
        return run;
    };

    struct Case
    {
        const char* name;
        std::function<ToolRun()> run;
    };

    // Standard input through a pipe named "-" and named /dev/stdin, standard input from a regular
    // file, and a named FIFO.
    const Case cases[] = {
        { "- from a pipe", [&] { return runTool (reading ("-"), { .standardInput = bytes }); } },
        { "/dev/stdin from a pipe", [&] { return runTool (reading ("/dev/stdin"), { .standardInput = bytes }); } },
        { "- from a file", [&] { return runTool (reading ("-"), { .standardInputFile = input }); } },
        { "a FIFO", throughFifo },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removed first, so a TSV left by the previous case cannot stand in for this one's.
        ASSERT_TRUE (tsv.deleteFile());
        const auto run = c.run();

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (tsvOnsets (tsv), expected);
        EXPECT_TRUE (run.standardError.startsWith ("Wrote ")) << run.standardError;
    }
}

TEST (StagedOutputFiles, ACloseThatFailsFailsTheWriteAndLeavesNothing)
{
    // A file system may report a full disk only when a file is closed. Under this filter,
    // which holds for the one thread that installs it, every close() fails with EIO.
    static sock_filter closeFails[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };

    const juce::TemporaryFile folderFile;
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("out.mid");
    juce::String error;
    auto written = true;

    std::thread writer ([&]
    {
        // Seven instructions: on another architecture every call is allowed; on x86-64, close
        // returns EIO and every other call is allowed.
        const sock_fprog program { (unsigned short) std::size (closeFails), closeFails };

        // An unprivileged thread may install a filter only after no_new_privs is set.
        if (::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        {
            error = "no filter: " + juce::String (std::strerror (errno));
            return;
        }

        StagedOutputFiles outputs;
        // The staging succeeds; the failing close makes the commit report false.
        written = outputs.stage (target, juce::MemoryBlock ("MThd", 4)) && outputs.commit();
        error = outputs.getError();
    });
    writer.join();

    EXPECT_FALSE (written);
    EXPECT_EQ (error, "cannot write " + target.getFullPathName() + ": input/output error");
    // Neither the target nor any staged file remains.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "a file was written or left";
    folder.deleteRecursively();
}

TEST (SpooledInput, KeepsWhatAPipeHoldsUpToItsBound)
{
    const juce::String text ("a hundred bytes of a pipe: 0123456789012345678901234567890123456789012345678901234567890123456789012");
    ASSERT_EQ (text.length(), 100);

    struct Case
    {
        juce::int64 maxBytes;
        const char* error;
    };

    // A bound of 100 keeps all 100 bytes; a bound of 99 is exceeded by one byte and refused with
    // the message given.
    const Case cases[] = { { 100, "" }, { 99, "it holds more than 99 bytes, the most the tool reads from an input it cannot read twice" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maxBytes);
        int ends[2] = { -1, -1 };
        ASSERT_EQ (::pipe (ends), 0);
        // A pipe's buffer takes 100 bytes without a reader, so the write completes before anything
        // is read.
        ASSERT_EQ (::write (ends[1], text.toRawUTF8(), 100), 100);
        ::close (ends[1]);

        // The write end is already closed, so reading ends after 100 bytes; the read end is closed
        // straight after construction, so the spooling happens in the constructor.
        const SpooledInput spooled (ends[0], c.maxBytes);
        ::close (ends[0]);

        EXPECT_EQ (spooled.getError(), c.error);

        if (spooled.getError().isEmpty())
        {
            // Read twice: a copy, where the pipe could be read once.
            EXPECT_EQ (spooled.getFile().loadFileAsString(), text);
            EXPECT_EQ (spooled.getFile().loadFileAsString(), text);
        }
    }
}

// The uncompressed forms' own rows, apart from the others so that each stays easy to find.
TEST_F (TranscribeTool, UncompressedFormsAreNamedAndHalfASecondIsStillTooShort)
{
    const auto help = runTool ({ "--help" });

    for (const auto* form : { "RF64", "AIFC" })
        EXPECT_TRUE (help.standardOutput.contains (form)) << form << "\n" << help.standardOutput;

    // One byte more than half a second is no whole frame more.
    const auto halfSecond = writeWav ("half-second-and-a-byte.wav", 0.5);
    {
        // 0.5 s of 16-bit mono at 44.1 kHz is 22050 frames, 44100 bytes.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (halfSecond.loadFileAsData (bytes));
        bytes.append ("x", 1);
        ASSERT_TRUE (halfSecond.replaceWithData (bytes.getData(), bytes.getSize()));
        // The RIFF size is the file less its first 8 bytes, the extra byte included.
        patchAfter (halfSecond, "RIFF", (juce::uint32) bytes.getSize() - 8);
        // The data claims 44101 bytes: 22050 whole frames and half of one, still 0.50 s.
        patchAfter (halfSecond, "data", 44100 + 1);
    }

    expectRefusal ({ halfSecond.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() },
                   halfSecond.getFullPathName() + " is too short to analyse: 0.50 s of audio, more than 0.5 s is needed");
}

//==============================================================================
// Compressed inputs (chained Ogg Vorbis, damaged FLAC), paths and the system's reasons.
namespace
{
struct FoundNote
{
    double onset = 0.0;
    int pitch = 0;
};

/** The onsets and pitches of a TSV the tool wrote. */
std::vector<FoundNote> tsvNotes (const juce::File& tsv)
{
    std::vector<FoundNote> notes;

    // Lines without exactly four fields are skipped; the onset is field 0 and the pitch field 2.
    for (const auto& line : juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd()))
        if (const auto fields = juce::StringArray::fromTokens (line, "\t", ""); fields.size() == 4)
            notes.push_back ({ fields[0].getDoubleValue(), fields[2].getIntValue() });

    return notes;
}

/** Expects the same notes, pitch for pitch and within the tolerance (30 ms unless given),
    except those whose onset the filter leaves out of both lists. */
void expectSameNotes (std::vector<FoundNote> found, std::vector<FoundNote> expected, const std::function<bool (double)>& leftOut,
                      double tolerance = 0.03)
{
    // The lists are taken by value, so dropping edits copies; notes the filter leaves out are
    // dropped from both before the counts are compared.
    const auto drop = [&leftOut] (std::vector<FoundNote>& notes) { std::erase_if (notes, [&] (const FoundNote& n) { return leftOut (n.onset); }); };
    drop (found);
    drop (expected);

    const auto list = [] (const std::vector<FoundNote>& notes)
    {
        std::string text;

        for (const auto& note : notes)
            text += std::to_string (note.onset) + ":" + std::to_string (note.pitch) + " ";

        return text;
    };

    // The sizes must match before notes are paired by position, in the order each TSV lists them;
    // the message lists both.
    ASSERT_EQ (found.size(), expected.size()) << "found " << list (found) << "\nexpected " << list (expected);

    for (size_t i = 0; i < found.size(); ++i)
    {
        SCOPED_TRACE ("expected onset " + std::to_string (expected[i].onset));
        EXPECT_EQ (found[i].pitch, expected[i].pitch);
        EXPECT_NEAR (found[i].onset, expected[i].onset, tolerance);
    }
}

/** A file of audio at any rate through one of the framework's writers. */
juce::File writeAudio (const juce::File& file, juce::AudioFormat&& format, double rate, int channels, double seconds,
                       const SyntheticAudioReader::SampleFunction& samples)
{
    // Rounded rather than truncated, so seconds × rate gives the nearest frame count at any rate.
    juce::AudioBuffer<float> buffer (channels, (int) std::lround (seconds * rate));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, samples (i, c));

    // A file stream appends to what the file holds.
    EXPECT_TRUE (file.deleteFile());

    // Ogg Vorbis at its fifth quality; the other formats have one.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), rate,
                                                                             (unsigned int) channels, 16, {}, 5));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    return file;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

/** The checksum of an Ogg page: CRC-32, polynomial 0x04c11db7, not reflected, from 0. */
juce::uint32 oggPageChecksum (const juce::uint8* page, size_t size)
{
    // Starts from 0; the caller zeroes the page's checksum field before the page is summed.
    juce::uint32 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (juce::uint32) page[i] << 24;

        // Bit by bit, the most significant first.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    return crc;
}

/** Sets the granule position of an Ogg file's last page, whose checksum is made again. */
void setLastGranule (juce::MemoryBlock& bytes, juce::int64 granule)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    // Searched backwards from the last place a four-byte capture pattern can start.
    size_t page = bytes.getSize() - 4;

    while (page > 0 && std::memcmp (data + page, "OggS", 4) != 0)
        --page;

    // A page found at byte 0 would be the file's only page; the file must hold more than one.
    ASSERT_GT (page, 0u);
    // Byte 26 of a page header is its segment count and the lacing values follow from byte 27; the
    // page's size is the 27-byte header, the lacing table and the sum of the lacing values.
    const auto segments = (size_t) data[page + 26];
    auto size = 27 + segments;

    for (size_t i = 0; i < segments; ++i)
        size += data[page + 27 + i];

    // The page found must end exactly at the end of the file, i.e. be the last page.
    ASSERT_EQ (page + size, bytes.getSize());

    // The granule position is 8 bytes, least significant first, from byte 6.
    for (int i = 0; i < 8; ++i)
        data[page + 6 + (size_t) i] = (juce::uint8) ((juce::uint64) granule >> (8 * i));

    // The checksum at bytes 22 to 25 is computed with that field zeroed, then stored low byte
    // first.
    std::memset (data + page + 22, 0, 4);
    const auto crc = oggPageChecksum (data + page, size);

    for (int i = 0; i < 4; ++i)
        data[page + 22 + (size_t) i] = (juce::uint8) (crc >> (8 * i));
}

/** The melody from a later note on, so that two parts differ. */
SyntheticAudioReader::SampleFunction melodyFrom (double rate, double seconds)
{
    // E.g. 3 s at 44.1 kHz skips 132300 frames, so frame 0 gives what the melody holds at 3 s.
    return [melody = SyntheticAudioReader::melody (rate), skipped = (juce::int64) (seconds * rate)] (juce::int64 frame, int channel)
    {
        return melody (frame + skipped, channel);
    };
}
} // namespace

class TranscribeCompressed : public TranscribeTool
{
protected:
    /** Runs the tool on a file (exit 0 expected) and gives its run and the notes it wrote. */
    std::pair<ToolRun, std::vector<FoundNote>> transcribe (const juce::File& input)
    {
        // The TSV and MIDI go beside the input with their own extensions.
        const auto tsv = input.withFileExtension (".tsv");
        const auto run = runTool ({ input.getFullPathName(), "-o", input.withFileExtension (".mid").getFullPathName(),
                                    "--tsv", tsv.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return { run, tsvNotes (tsv) };
    }
};

TEST_F (TranscribeCompressed, AChainedOggIsReadLinkByLinkAtEachLinksChannelsAndRate)
{
    struct Link
    {
        double rate;
        int channels;
    };

    struct Case
    {
        const char* name;
        Link first, second;
    };

    // A change of channel count, then a change of rate, between the two links.
    const Case cases[] = {
        { "stereo then mono", { 44100.0, 2 }, { 44100.0, 1 } },
        { "22.05 kHz then 44.1 kHz", { 22050.0, 1 }, { 44100.0, 1 } },
    };

    // Each link holds 4 s, so the second starts at 4 s in the joined file.
    constexpr double partSeconds = 4.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = writeAudio (folder.getChildFile ("first.ogg"), juce::OggVorbisAudioFormat(), c.first.rate, c.first.channels,
                                       partSeconds, SyntheticAudioReader::melody (c.first.rate));
        const auto second = writeAudio (folder.getChildFile ("second.ogg"), juce::OggVorbisAudioFormat(), c.second.rate, c.second.channels,
                                        partSeconds, melodyFrom (c.second.rate, 3.0));

        // As `cat first.ogg second.ogg` joins them.
        auto joinedBytes = bytesOf (first);
        // Two complete Ogg streams one after the other make a chained Ogg of two links.
        const auto secondBytes = bytesOf (second);
        joinedBytes.append (secondBytes.getData(), secondBytes.getSize());
        const auto joined = writeBytes ("joined.ogg", joinedBytes);

        const auto [firstRun, firstNotes] = transcribe (first);
        const auto [secondRun, secondNotes] = transcribe (second);
        const auto [joinedRun, joinedNotes] = transcribe (joined);

        // Expected: the first file's notes, then the second's moved on by partSeconds.
        auto expected = firstNotes;

        for (auto note : secondNotes)
            expected.push_back ({ note.onset + partSeconds, note.pitch });

        ASSERT_GE (expected.size(), 12u) << "the melody's notes are found";
        EXPECT_EQ (messagesOf (joinedRun), "");
        // Around the join each part's analysis saw the other's edge.
        expectSameNotes (joinedNotes, expected, [] (double onset) { return std::abs (onset - partSeconds) < 0.3 || onset > 2 * partSeconds - 0.3; });
    }
}

TEST_F (TranscribeCompressed, AnOggWhoseLastGranuleClaimsAnHourIsAnalysedAsFarAsItsPagesHoldWithOneWarning)
{
    const auto ogg = writeAudio (folder.getChildFile ("whole.ogg"), juce::OggVorbisAudioFormat(), 44100.0, 1, 4.0,
                                 SyntheticAudioReader::melody (44100.0));
    const auto [wholeRun, expected] = transcribe (ogg);
    ASSERT_GE (expected.size(), 6u) << "the melody's notes are found";
    EXPECT_EQ (messagesOf (wholeRun), "");

    auto bytes = bytesOf (ogg);
    // 3600 × 44100 = 158760000 samples, an hour at 44.1 kHz, while the pages hold 4 s.
    setLastGranule (bytes, 3600 * 44100);
    const auto claiming = writeBytes ("claiming.ogg", bytes);

    const auto [claimingRun, found] = transcribe (claiming);
    EXPECT_EQ (messagesOf (claimingRun), "zerno-transcribe: warning: the header of " + claiming.getFullPathName()
                                             + " claims 3600.00 s of audio, the file holds 4.00 s: analysing those");
    expectSameNotes (found, expected, [] (double) { return false; });
}

TEST_F (TranscribeCompressed, ADamagedFlacKeepsEveryFrameAtItsOwnTimeWithOneWarningNamingTheSpan)
{
    const auto clean = writeAudio (folder.getChildFile ("clean.flac"), juce::FlacAudioFormat(), 44100.0, 1, 10.0,
                                   SyntheticAudioReader::melody (44100.0));
    const auto [cleanRun, expected] = transcribe (clean);
    ASSERT_GE (expected.size(), 18u) << "the melody's notes are found";

    // A frame in the middle: from its sync code (fixed block size, 0xfff8) to the next one's.
    const auto cleanBytes = bytesOf (clean);
    const auto* data = static_cast<const juce::uint8*> (cleanBytes.getData());
    // Finds the next 0xff 0xf8 pair at or after from; with none it gives the file's size, which
    // the assertion below rejects.
    const auto findSync = [&] (size_t from)
    {
        for (auto i = from; i + 1 < cleanBytes.getSize(); ++i)
            if (data[i] == 0xff && data[i + 1] == 0xf8)
                return i;

        return cleanBytes.getSize();
    };

    // Searched from the middle of the file, so the frame damaged is away from both ends.
    const auto frameStart = findSync (cleanBytes.getSize() / 2);
    const auto frameEnd = findSync (frameStart + 2);
    ASSERT_LT (frameEnd, cleanBytes.getSize());

    struct Case
    {
        const char* name;
        size_t byte;
        juce::uint8 flipped;
    };

    // A bit of the frame's sample data, a bit of its header just after the sync code, and the
    // whole of its last byte, part of its checksum.
    const Case cases[] = {
        { "one bit of the samples", (frameStart + frameEnd) / 2, 0x10 },
        { "one bit of the frame header, which loses the frame", frameStart + 2, 0x01 },
        { "the frame's checksum", frameEnd - 1, 0xff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = cleanBytes;
        // A fresh copy of the clean bytes each time, so each case holds its one damage.
        static_cast<juce::uint8*> (bytes.getData())[c.byte] ^= c.flipped;
        const auto damaged = writeBytes ("damaged.flac", bytes);

        const auto [run, found] = transcribe (damaged);
        const auto warning = messagesOf (run);
        const auto prefix = "zerno-transcribe: warning: " + damaged.getFullPathName() + " is damaged from ";
        ASSERT_TRUE (warning.startsWith (prefix) && warning.endsWith (" s: analysing that span as silence and the rest at its times"))
            << warning;

        const auto span = warning.fromFirstOccurrenceOf (prefix, false, false);
        // The first number after the prefix is where the damage starts, the number after " to "
        // where it ends.
        const auto from = span.getDoubleValue();
        const auto to = span.fromFirstOccurrenceOf (" to ", false, false).getDoubleValue();
        EXPECT_GT (from, 3.0);
        EXPECT_LT (to, 7.0);
        // One frame's damage spans at most 0.25 s.
        EXPECT_LE (to - from, 0.25) << "one frame";

        // Notes within half a second of the damaged span are left out of the comparison; the rest
        // must keep their pitch and time.
        expectSameNotes (found, expected, [from, to] (double onset) { return onset > from - 0.5 && onset < to + 0.5; });
    }
}

TEST_F (TranscribeCompressed, AFlacCutBelowHalfASecondIsTooShort)
{
    const auto whole = writeAudio (folder.getChildFile ("whole.flac"), juce::FlacAudioFormat(), 44100.0, 1, 1.0,
                                   SyntheticAudioReader::melody (44100.0));
    auto bytes = bytesOf (whole);
    // 30 % of a one-second file: fewer than half a second's frames remain.
    bytes.setSize (bytes.getSize() * 3 / 10);
    const auto cut = writeBytes ("cut.flac", bytes);
    ASSERT_TRUE (whole.deleteFile());

    expectRefusal ({ cut.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() },
                   cut.getFullPathName() + " is too short to analyse");
}

TEST_F (TranscribeCompressed, AFlacWhoseStreamLibFlacCannotDecodeIsRefusedAsDamaged)
{
    // Found by the input fuzzer: the framework's FLAC reader opened it and read past its buffers.
    const auto damaged = testsupport::sourceDirectory().getChildFile ("tests/fuzz/seeds/transcribe_input_fuzzer/streaminfo-libflac-refuses.flac");
    ASSERT_TRUE (damaged.existsAsFile());

    expectRefusal ({ damaged.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() },
                   damaged.getFullPathName() + " is damaged: its raw FLAC (flac) header cannot be read");
}

TEST_F (TranscribeCompressed, PathsAndTheSystemsReasons)
{
    const auto input = writeWav ("take.wav", 1.0);
    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };

    // Unreadable: as another user where the tests run as root, whom permissions do not stop.
    {
        const auto locked = writeWav ("locked.wav", 1.0);
        // Mode 0 grants no one access; root ignores it, so as root the tool runs as user 65534
        // instead.
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
        RunOptions options;

        if (::geteuid() == 0)
            options.user = 65534;

        const auto run = runTool ({ path (locked), "-o", path (folder.getChildFile ("locked.mid")) }, options);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardError, "zerno-transcribe: error: cannot read " + path (locked) + ": permission denied");
    }

    // The temporary folder missing: the decoded audio of a file is kept there, and standard
    // input itself too.
    const auto missingTemporaryFolder = folder.getChildFile ("no-tmp");
    // TMPDIR pointing at a folder that does not exist.
    const std::vector<std::string> missingTmpdir { "TMPDIR=" + path (missingTemporaryFolder).toStdString() };
    {
        const auto midi = folder.getChildFile ("take.mid");
        const auto run = runTool ({ path (input), "-o", path (midi) }, { .environment = missingTmpdir });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardError, "zerno-transcribe: error: cannot analyse " + path (input)
                                          + ": no temporary file to keep its decoded audio in, in " + path (missingTemporaryFolder)
                                          + " (TMPDIR): no such file or directory");
        // The failure comes before any output is written.
        EXPECT_FALSE (midi.exists());
    }
    {
        const auto run = runTool ({ "-", "-o", path (folder.getChildFile ("piped.mid")) },
                                  { .standardInput = bytesOf (input), .environment = missingTmpdir });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardError, "zerno-transcribe: error: cannot read standard input: no temporary file to keep it in, in "
                                          + path (missingTemporaryFolder) + " (TMPDIR): no such file or directory");
    }

    // A Latin-1 name (0xe9 is é): the default output keeps its bytes.
    {
        // The name is built from raw bytes; the check below passes those bytes to access, so it
        // does not rest on how the framework converts the name.
        const auto latin1 = [] (const char* name) { return juce::String (juce::CharPointer_UTF8 (name)); };
        ASSERT_TRUE (input.copyFileTo (folder.getChildFile (latin1 ("caf\xe9.wav"))));
        const auto run = runTool ({ latin1 ("caf\xe9.wav") }, { folder });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (::access ((path (folder) + "/caf\xe9.mid").toRawUTF8(), F_OK), 0) << "caf\\xe9.mid was not written";
    }

    // x -> d/x and d -> its own folder: a loop no two names of which are the same.
    {
        // x is a link to d/x and d a link to ".", so d/x is x again: x -> d/x -> x, a loop whose
        // two names differ.
        const auto x = folder.getChildFile ("x");
        const auto d = folder.getChildFile ("d");
        ASSERT_EQ (::symlink ("d/x", x.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (".", d.getFullPathName().toRawUTF8()), 0);
        // The working folder is the test folder, so the relative -o x names the link.
        expectRefusal ({ path (input), "-o", "x" },
                       "cannot write " + path (x) + ": its links lead round in a loop (" + path (x) + " -> " + path (d.getChildFile ("x")) + ")",
                       folder);
    }
}

TEST_F (TranscribeCompressed, InputsLongerThanTwoMegabytesArePipedWhole)
{
    // 25 s of 16-bit mono: 2.2 MB.
    const auto input = writeSamples ("long.wav", juce::WavAudioFormat(), 25.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    // 25 s of 16-bit mono at 44.1 kHz is 2205000 bytes, over 2 × 1024 × 1024 = 2097152.
    ASSERT_GT (input.getSize(), 2 * 1024 * 1024);

    const auto tsv = folder.getChildFile ("out.tsv");
    const auto reading = [&] (const juce::String& argument)
    {
        return juce::StringArray { argument, "-o", folder.getChildFile ("out.mid").getFullPathName(), "--tsv", tsv.getFullPathName() };
    };

    ASSERT_EQ (runTool (reading (input.getFullPathName())).exitCode, 0);
    const auto expected = tsvOnsets (tsv);
    ASSERT_GE (expected.size(), 40u) << "the melody's notes are found";

    const auto run = runTool (reading ("-"), { .standardInput = bytesOf (input) });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // Exactly the same onsets as from the file: nothing past the first 2 MB was lost.
    EXPECT_EQ (tsvOnsets (tsv), expected);
}

TEST_F (TranscribeCompressed, ADetunedInputWrittenToStandardOutputGivesOnlyTheMidiBytesThere)
{
    // The melody 30 cents flat: its tuning is corrected, and the tool says so on standard error.
    const auto input = writeSamples ("flat.wav", juce::WavAudioFormat(), 4.0, 1, 16,
                                     SyntheticAudioReader::melody (44100.0 * std::pow (2.0, 30.0 / 1200.0)));
    // The run into a file gives the MIDI bytes that standard output must carry.
    const auto reference = folder.getChildFile ("reference.mid");
    ASSERT_EQ (runTool ({ input.getFullPathName(), "-o", reference.getFullPathName() }).exitCode, 0);

    const auto run = runTool ({ input.getFullPathName(), "-o", "/dev/stdout" }, { .standardOutputToPipe = true });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.standardError.contains ("tuning corrected by")) << run.standardError;
    // Identical bytes: the tuning message went to standard error only.
    EXPECT_EQ (run.standardOutputBytes, bytesOf (reference));
}

//==============================================================================
// Files in the formats FFmpeg reads, damaged or joined as users' files are: made from the
// melody by ffmpeg, then taken apart where a row needs it.
namespace
{
/** The melody's onsets shifted by seconds, as a part placed later holds them. */
std::vector<FoundNote> shifted (std::vector<FoundNote> notes, double seconds)
{
    for (auto& note : notes)
        note.onset += seconds;

    return notes;
}

/** The notes whose onsets lie in [from, to). */
std::vector<FoundNote> notesBetween (const std::vector<FoundNote>& notes, double from, double to)
{
    std::vector<FoundNote> kept;
    // Half-open: a note starting at from is kept, one starting at to is not.
    std::copy_if (notes.begin(), notes.end(), std::back_inserter (kept), [=] (const FoundNote& n) { return n.onset >= from && n.onset < to; });
    return kept;
}

/** Sets a chained Ogg's second link's Vorbis rate; the page's checksum is made again. */
void setSecondLinkRate (juce::MemoryBlock& bytes, juce::uint32 rate)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    std::vector<size_t> firstPages;

    // A beginning-of-stream page has bit 0x02 set in its header type byte, byte 5; each link of a
    // chain starts with one.
    for (size_t i = 0; i + 27 < bytes.getSize(); ++i)
        if (std::memcmp (data + i, "OggS", 4) == 0 && (data[i + 5] & 0x02) != 0)
            firstPages.push_back (i);

    // Exactly two links, or the wrong page would be edited.
    ASSERT_EQ (firstPages.size(), 2u);
    const auto page = firstPages[1];
    const auto segments = (size_t) data[page + 26];
    auto size = 27 + segments;

    for (size_t i = 0; i < segments; ++i)
        size += data[page + 27 + i];

    // The identification header: packet type, "vorbis", version, channels, then the rate.
    const auto rateAt = page + 27 + segments + 12;
    // The packet starts at byte 27 + segments; "vorbis" is at its offset 1, then 4 bytes of
    // version and 1 of channels, so the rate begins at 1 + 6 + 4 + 1 = 12.
    ASSERT_EQ (std::memcmp (data + page + 27 + segments + 1, "vorbis", 6), 0);

    // Written low byte first.
    for (int i = 0; i < 4; ++i)
        data[rateAt + (size_t) i] = (juce::uint8) (rate >> (8 * i));

    // The checksum is made again as in setLastGranule, so that the edited page still passes its
    // checksum.
    std::memset (data + page + 22, 0, 4);
    const auto crc = oggPageChecksum (data + page, size);

    for (int i = 0; i < 4; ++i)
        data[page + 22 + (size_t) i] = (juce::uint8) (crc >> (8 * i));
}
} // namespace

class TranscribeFfmpegFormats : public TranscribeCompressed
{
protected:
    // The melody's length, which the FLAC cases also divide by the frame count to get one frame's
    // duration.
    static constexpr double melodySeconds = 6.0;

    void SetUp() override
    {
        // The base SetUp comes first: it makes the folder the melody is written into.
        TranscribeCompressed::SetUp();
        melody = writeSamples ("melody.wav", juce::WavAudioFormat(), melodySeconds, 1, 16, SyntheticAudioReader::melody (44100.0));
        // The WAV's notes, from the tool itself, are what each encoded version is compared with.
        melodyNotes = transcribe (melody).second;
        ASSERT_GE (melodyNotes.size(), 10u) << "the melody's notes are found";
    }

    /** The melody (or another WAV) encoded by ffmpeg with these options. */
    juce::File encode (const juce::String& name, const juce::StringArray& options, const juce::File& from = {})
    {
        // from defaults to the melody; an encoding that fails fails the test and the path is still
        // returned.
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (compressedfixtures::encode (from == juce::File() ? melody : from, file, options)) << name;
        return file;
    }

    juce::File join (const juce::String& name, const std::vector<juce::File>& parts)
    {
        juce::MemoryBlock bytes;

        // The parts are concatenated byte for byte, as cat would join them.
        for (const auto& part : parts)
            bytes.append (bytesOf (part).getData(), bytesOf (part).getSize());

        return writeBytes (name, bytes);
    }

    juce::File melody;
    std::vector<FoundNote> melodyNotes;
};

TEST_F (TranscribeFfmpegFormats, TheCommonFormatsGiveTheWavsNotesAtTheirTimes)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
    };

    // MP3 with its LAME header, AAC in MP4, Opus and FLAC in Ogg: each signals its encoder's delay.
    const Case cases[] = {
        { "melody.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } },
        { "melody.m4a", { "-c:a", "aac", "-b:a", "192k" } },
        { "melody.opus", { "-c:a", "libopus", "-b:a", "160k" } },
        { "melody.oga", { "-c:a", "flac", "-f", "ogg" } },
        { "melody.aiff", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [run, found] = transcribe (encode (c.name, c.options));
        EXPECT_EQ (messagesOf (run), "");
        // A 10 ms tolerance: the notes line up with the WAV's only when each format's encoder
        // delay is taken off.
        expectSameNotes (found, melodyNotes, [] (double) { return false; }, 0.01);
    }
}

TEST_F (TranscribeFfmpegFormats, OggChainsKeepEachLinkAtItsTime)
{
    // A first link of half a second, as sox trims it: nothing of it is lost or moved.
    {
        // The melody as a single Vorbis stream is the reference here.
        const auto whole = transcribe (encode ("whole.ogg", { "-c:a", "libvorbis" })).second;
        // The first 0.5 s as one link and the rest as another.
        const auto chain = join ("short-first.ogg", { encode ("a.ogg", { "-t", "0.5", "-c:a", "libvorbis" }),
                                                      encode ("b.ogg", { "-ss", "0.5", "-c:a", "libvorbis" }) });
        const auto [run, found] = transcribe (chain);
        EXPECT_EQ (messagesOf (run), "");
        // Only onsets within 0.3 s of the join are left out.
        expectSameNotes (found, whole, [] (double onset) { return std::abs (onset - 0.5) < 0.3; });
    }

    // A held note across a link from 44.1 to 48 kHz stays one note.
    {
        const auto tone = writeSamples ("tone.wav", juce::WavAudioFormat(), 3.0, 1, 16, SyntheticAudioReader::sine (440.0, 44100.0, 0.5f));
        // The tone's first 1.5 s at 44.1 kHz, then the rest resampled to 48 kHz, in two links.
        const auto chain = join ("rates.ogg", { encode ("a.ogg", { "-t", "1.5", "-c:a", "libvorbis" }, tone),
                                                encode ("b.ogg", { "-ss", "1.5", "-ar", "48000", "-c:a", "libvorbis" }, tone) });
        const auto tsv = chain.withFileExtension (".tsv");
        const auto run = runTool ({ chain.getFullPathName(), "-o", chain.withFileExtension (".mid").getFullPathName(), "--tsv", tsv.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto lines = juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd());
        ASSERT_EQ (lines.size(), 1) << tsv.loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (lines[0], "\t", "");
        // MIDI note 69 is 440 Hz; the one note runs from the start to near the end of the 3 s.
        EXPECT_EQ (fields[2].getIntValue(), 69);
        EXPECT_LT (fields[0].getDoubleValue(), 0.1);
        EXPECT_GT (fields[1].getDoubleValue(), 2.9);
    }

    // A Vorbis, an Opus and a Vorbis link: FFmpeg cannot decode the middle one after the
    // first; the links before and after it are analysed, one after the other.
    {
        // Link a holds the melody's first 2 s, b the next 2 s as Opus, c the rest from 4 s.
        const auto chain = join ("vorbis-opus.ogg", { encode ("a.ogg", { "-t", "2", "-c:a", "libvorbis" }),
                                                      encode ("b.opus", { "-ss", "2", "-t", "2", "-c:a", "libopus" }),
                                                      encode ("c.ogg", { "-ss", "4", "-c:a", "libvorbis" }) });
        const auto [run, found] = transcribe (chain);
        EXPECT_EQ (messagesOf (run), "zerno-transcribe: warning: " + chain.getFullPathName()
                                         + " holds data that cannot be decoded at 2.00 s: analysing the audio before and after it");
        // Before the undecodable link: the melody's own first 1.7 s.
        expectSameNotes (notesBetween (found, 0.0, 1.7), notesBetween (melodyNotes, 0.0, 1.7), [] (double) { return false; });
        // Link c follows link a directly, so its notes from 4.3 to 5.7 s of the melody appear 2 s
        // earlier.
        expectSameNotes (notesBetween (found, 2.3, 3.7), shifted (notesBetween (melodyNotes, 4.3, 5.7), -2.0), [] (double) { return false; });
    }
}

TEST_F (TranscribeFfmpegFormats, ADamagedOggPageIsAGapAtItsTime)
{
    const auto ogg = encode ("clean.ogg", { "-c:a", "libvorbis" });
    const auto [cleanRun, expected] = transcribe (ogg);

    // One byte of a page in the middle: its checksum fails and the demuxer drops it.
    auto bytes = bytesOf (ogg);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // From the middle on to the next page's start.
    auto page = bytes.getSize() / 2;

    while (std::memcmp (data + page, "OggS", 4) != 0)
        ++page;

    // A byte 200 bytes into that page is flipped, so the page's checksum no longer matches.
    static_cast<juce::uint8*> (bytes.getData())[page + 200] ^= 0x10;
    const auto damaged = writeBytes ("damaged.ogg", bytes);
    const auto [run, found] = transcribe (damaged);

    const auto warning = messagesOf (run);
    const auto prefix = "zerno-transcribe: warning: " + damaged.getFullPathName() + " is damaged from ";
    ASSERT_TRUE (warning.startsWith (prefix) && warning.endsWith (" s: analysing that span as silence and the rest at its times")) << warning;
    const auto from = warning.fromFirstOccurrenceOf (prefix, false, false).getDoubleValue();
    const auto to = warning.fromFirstOccurrenceOf (" to ", false, false).getDoubleValue();
    // The gap must lie inside the 6 s melody, away from both ends.
    EXPECT_GT (from, 1.0);
    EXPECT_LT (to, 5.0);
    expectSameNotes (found, expected, [from, to] (double onset) { return onset > from - 0.5 && onset < to + 0.5; });
}

TEST_F (TranscribeFfmpegFormats, DamagedRenumberedAndJoinedFlacFramesKeepTheirTimes)
{
    using compressedfixtures::FlacStream;
    // FlacStream::split gives the stream's frames one by one, which join puts back together.
    const auto flac = FlacStream::split (bytesOf (encode ("melody.flac", { "-c:a", "flac" })));
    const auto stereo = FlacStream::split (bytesOf (encode ("stereo.flac", { "-c:a", "flac", "-ac", "2" })));
    ASSERT_GE (flac.frames.size(), 20u);
    // The stereo encoding has as many frames as the mono one, so a mono frame can replace the
    // stereo frame of the same index.
    ASSERT_EQ (stereo.frames.size(), flac.frames.size());
    const auto frames = flac.frames.size();

    // Flips a bit in the middle of each listed frame.
    const auto damagedAt = [&] (std::vector<size_t> damagedFrames)
    {
        auto edited = flac;

        for (const auto frame : damagedFrames)
            static_cast<juce::uint8*> (edited.frames[frame].getData())[edited.frames[frame].getSize() / 2] ^= 0x10;

        return edited.join();
    };

    // Gives one frame another frame number.
    const auto renumbered = [&] (size_t frame, std::uint64_t number)
    {
        auto edited = flac;
        edited.frames[frame] = FlacStream::renumber (edited.frames[frame], number);
        return edited.join();
    };

    // Every frame renumbered from 10 instead of 0: a consistent offset, which draws no warning.
    auto fromTen = flac;

    for (size_t i = 0; i < frames; ++i)
        fromTen.frames[i] = FlacStream::renumber (fromTen.frames[i], i + 10);

    // A mono frame in place of a stereo one: one frame with fewer channels than the stream
    // declares.
    const auto withMonoFrame = [&] (size_t frame)
    {
        auto edited = stereo;
        edited.frames[frame] = flac.frames[frame];
        return edited.join();
    };

    // STREAMINFO's channels field (3 bits from bit 3 of byte 20) from 2 to 4.
    auto flippedInfo = stereo.join();
    static_cast<juce::uint8*> (flippedInfo.getData())[20] ^= 0x04;

    // The whole file twice: its frame numbers start again at 6 s.
    auto twice = flac.join();
    twice.append (flac.join().getData(), flac.join().getSize());

    const auto nothingLeftOut = [] (double) { return false; };
    const auto seconds = [] (double value) { return juce::String (value, 2) + " s"; };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::optional<juce::String> warning;  // "*" stands for any text; none: any messages
        std::vector<FoundNote> expected;
        std::function<bool (double)> leftOut;
    };

    const auto quarter = frames / 4, threeQuarters = 3 * frames / 4;
    // E.g. with 24 frames each covers 0.25 s, and the quarter frame, number 6, starts at 1.5 s.
    const auto frameSeconds = melodySeconds / (double) frames;
    // For the damaged file, notes within 0.7 s of either damaged frame are left out.
    const Case cases[] = {
        { "damaged in two places", damagedAt ({ quarter, threeQuarters }),
          "* is damaged from * s to * s and from * s to * s: analysing those spans as silence and the rest at its times", melodyNotes,
          [&] (double onset) { return std::abs (onset - frameSeconds * (double) quarter) < 0.7 || std::abs (onset - frameSeconds * (double) threeQuarters) < 0.7; } },
        { "a frame numbered far ahead", renumbered (frames / 2, 10'000'000),
          "* has frames whose timestamps are damaged at * s: analysing each where the frame before it ends", melodyNotes, nothingLeftOut },
        { "the first frame numbered 10", fromTen.join(), "", melodyNotes, nothingLeftOut },
        { "two joined", twice, "* starts again from its beginning at " + seconds (melodySeconds) + ", as files joined one after another do: analysing each part after the one before",
          [&] { auto both = melodyNotes; for (auto n : shifted (melodyNotes, melodySeconds)) both.push_back (n); return both; }(),
          [] (double onset) { return std::abs (onset - melodySeconds) < 0.3; } },
        { "a mono frame first in a stereo file", withMonoFrame (0), "", melodyNotes, nothingLeftOut },
        { "a mono frame in the middle", withMonoFrame (frames / 2), "", melodyNotes, nothingLeftOut },
        // FFmpeg's FLAC parser cuts a packet of no time out of it, which may move the last frame.
        { "a mono frame last", withMonoFrame (frames - 1), std::nullopt, melodyNotes, nothingLeftOut },
        { "STREAMINFO claiming 4 channels", flippedInfo, "", melodyNotes, nothingLeftOut },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [run, found] = transcribe (writeBytes ("edited.flac", c.bytes));
        const auto messages = messagesOf (run);

        // An empty warning means no message at all, a given one is a pattern to match, and
        // std::nullopt leaves the messages unchecked.
        if (c.warning.has_value() && c.warning->isEmpty())
        {
            EXPECT_EQ (messages, "");
        }
        else if (c.warning.has_value())
        {
            EXPECT_TRUE (messages.matchesWildcard ("zerno-transcribe: warning: " + *c.warning, false)) << messages;
        }

        expectSameNotes (found, c.expected, c.leftOut);
    }
}

TEST_F (TranscribeFfmpegFormats, FfmpegsAiffAndWavWrittenIntoAPipeAreReadWhole)
{
    for (const auto* format : { "aiff", "wav" })
    {
        SCOPED_TRACE (format);
        // The bytes ffmpeg writes to standard output are fed to the tool through its standard
        // input.
        const auto piped = compressedfixtures::runFfmpeg ({ "-i", melody.getFullPathName(), "-f", format, "-" });
        ASSERT_TRUE (piped.has_value());

        const auto tsv = folder.getChildFile ("piped.tsv");
        const auto run = runTool ({ "-", "-o", folder.getChildFile ("piped.mid").getFullPathName(), "--tsv", tsv.getFullPathName() },
                                  { .standardInput = *piped });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (messagesOf (run), "");
        // A tolerance of 0: the notes must match the WAV's exactly.
        expectSameNotes (tsvNotes (tsv), melodyNotes, [] (double) { return false; }, 0.0);
    }
}

TEST_F (TranscribeFfmpegFormats, PlaylistsAndFilesWithoutAudioAreRefusedWithOneLine)
{
    const auto concat = folder.getChildFile ("list.ffconcat");
    const auto playlist = folder.getChildFile ("list.m3u8");
    ASSERT_TRUE (concat.replaceWithText ("ffconcat version 1.0\nfile melody.wav\n"));
    ASSERT_TRUE (playlist.replaceWithText ("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nmelody.wav\n#EXT-X-ENDLIST\n"));
    const auto film = folder.getChildFile ("film.mp4");
    // A one-second video with no audio stream.
    ASSERT_TRUE (compressedfixtures::runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=d=1", "-c:v", "mpeg4", film.getFullPathName() }).has_value());

    struct Case
    {
        juce::File input;
        juce::String message;
    };

    // Files that name other files are never followed.
    const Case cases[] = {
        { concat, "cannot read " + concat.getFullPathName() + ": it is Virtual concatenation script (concat), not an audio format the tool reads" },
        { playlist, "cannot read " + playlist.getFullPathName() + ": it is Apple HTTP Live Streaming (hls), not an audio format the tool reads" },
        { film, "no audio in " + film.getFullPathName() },
    };

    for (const auto& c : cases)
        expectRefusal ({ c.input.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() }, c.message);
}

TEST_F (TranscribeFfmpegFormats, ALinkBelowAThousandHertzAndAFileLongerThanTheLongestInputAreRefused)
{
    // Two Vorbis links, from 0 s and from 2 s.
    auto chain = bytesOf (join ("chain.ogg", { encode ("a.ogg", { "-t", "2", "-c:a", "libvorbis" }), encode ("b.ogg", { "-ss", "2", "-c:a", "libvorbis" }) }));
    // The second link now claims a rate of 1 Hz.
    setSecondLinkRate (chain, 1);
    const auto slowLink = writeBytes ("slow-link.ogg", chain);
    expectRefusal ({ slowLink.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() },
                   "cannot read " + slowLink.getFullPathName() + ": its sample rate is 1 Hz, below the 1000 Hz the tool reads");

    // Seven hours of 16-bit mono RF64, its samples a hole in the file that takes no disk.
    using namespace chunkfiles;
    // 7 × 3600 × 44100 = 1111320000 frames, 2222640000 bytes of 16-bit mono.
    const juce::uint64 frames = 7ull * 3600 * 44100;
    const auto header = form ("RF64", "WAVE", { { "ds64", dataSize64 (36 + 28 + 8 + 24 + 8 + frames * 2, frames * 2, frames) },
                                                { "fmt ", wavFormat (1, 44100, 16) }, { "data", {}, 0xffffffffu } }, 0xffffffffu);
    const auto longFile = writeBytes ("seven-hours.wav", header);
    // truncate extends the file to its full length without writing it; the added bytes read as
    // zeros.
    ASSERT_EQ (::truncate (longFile.getFullPathName().toRawUTF8(), (off_t) (header.getSize() + frames * 2)), 0);

    // Not through expectRefusal, whose snapshot would read the file's gigabytes.
    const auto run = runTool ({ longFile.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    // Refused by its length, over the three-hour limit.
    EXPECT_EQ (run.standardError, "zerno-transcribe: error: " + longFile.getFullPathName()
                                      + " holds more than 3 hours of audio, the longest the tool analyses");
    ASSERT_TRUE (longFile.deleteFile());
}

#endif
