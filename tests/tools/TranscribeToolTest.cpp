#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#ifdef ZERNO_TRANSCRIBE_TOOL

#include "StandardOutputToError.h"
#include "support/TestPaths.h"
#include "support/analysis/SyntheticAudioReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ToolRun
{
    juce::String standardOutput, standardError;
    juce::String output; // both, standard output first
    int exitCode = -1;
};

/** The tool's lines of one stream, without the version line that debug builds of the
    framework print at start-up. */
juce::String toolLines (const juce::File& capture)
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (capture.loadFileAsString()))
        if (! line.startsWith ("JUCE v"))
            lines.add (line);

    return lines.joinIntoString ("\n").trimEnd();
}

/** Runs the tool, in workingFolder when one is given. */
ToolRun runTool (const juce::StringArray& arguments, const juce::File& workingFolder = {})
{
    std::vector<std::string> command { ZERNO_TRANSCRIBE_TOOL };

    for (const auto& argument : arguments)
        command.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& word : command)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    // Each stream to a file of its own, so that a test sees which stream a line was on.
    const juce::TemporaryFile out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, err.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (workingFolder != juce::File())
        posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    ToolRun run;
    pid_t child = 0;
    const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
    {
        ADD_FAILURE() << "could not start " << ZERNO_TRANSCRIBE_TOOL;
        return run;
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    run.standardOutput = toolLines (out.getFile());
    run.standardError = toolLines (err.getFile());
    run.output = (run.standardOutput + "\n" + run.standardError).trim();
    return run;
}

class TranscribeTool : public ::testing::Test
{
protected:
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
        juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, samples (i, c));

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), rate,
                                                                                 (unsigned int) channels, bitsPerSample, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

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

            if (file.isSymbolicLink())
            {
                entries.add (file.getRelativePathFrom (folder) + " -> " + file.getNativeLinkedTarget());
                continue;
            }

            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            const auto hash = std::hash<std::string_view> {} ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });
            entries.add (file.getRelativePathFrom (folder) + (file.isDirectory() ? "/" : " " + juce::String::toHexString ((juce::int64) hash)));
        }

        entries.sort (false);
        return entries;
    }

    /** Runs the tool and expects it to refuse with one line on standard error and nothing else. */
    void expectRefusal (const juce::StringArray& arguments, const juce::String& message, const juce::File& workingFolder = {})
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto before = snapshot();
        const auto run = runTool (arguments, workingFolder);

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardOutput, "");
        EXPECT_EQ (juce::StringArray::fromLines (run.standardError).size(), 1) << run.standardError;
        EXPECT_TRUE (run.standardError.startsWith ("zerno-transcribe: error: ")) << run.standardError;
        EXPECT_TRUE (run.standardError.contains (message)) << run.standardError;
        EXPECT_EQ (snapshot(), before) << "the run left or changed files";
    }
};

/** The onset seconds of a TSV the tool wrote. */
std::vector<double> tsvOnsets (const juce::File& tsv)
{
    std::vector<double> onsets;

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
    const auto* at = std::search (data, end, tag, tag + std::strlen (tag));
    ASSERT_NE (at, end);
    const auto offset = (size_t) (at - data) + std::strlen (tag);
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
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (emptyWav.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }

    struct Case
    {
        juce::File input;
        juce::String message;
    };

    // A header that claims hours of audio in a file of a second.
    const auto claimingFlac = writeTone ("claiming.flac", juce::FlacAudioFormat(), 1.0, 1);
    {
        // STREAMINFO's 36-bit total sample count: the low 4 bits of byte 21 and bytes 22 to 25.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (claimingFlac.loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 42u);
        ASSERT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "fLaC");
        bytes[21] = (char) (bytes[21] | 0x0f);
        for (size_t i = 22; i < 26; ++i)
            bytes[i] = (char) 0xff;
        ASSERT_TRUE (claimingFlac.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const Case cases[] = {
        { folder.getChildFile ("missing.wav"), "no such file" },
        { notAudio, "not an audio file" },
        { emptyWav, "no audio in" },
        { folder, "is a folder" },
        { claimingFlac, "is damaged" },
        { writeWav ("half-second.wav", 0.5, 2), "too short to analyse" },
    };

    for (const auto& c : cases)
        expectRefusal ({ c.input.getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() }, c.message);
}

TEST_F (TranscribeTool, BadOutputPathsAreRefusedBeforeTheAnalysisAndNothingIsWritten)
{
    const auto input = writeWav ("tone.wav", 1.0);
    const auto earlierMidi = folder.getChildFile ("earlier.mid");
    ASSERT_TRUE (earlierMidi.replaceWithText ("a MIDI file of the user's"));

    const auto emptyFolder = folder.getChildFile ("empty");
    const auto fullFolder = folder.getChildFile ("full");
    ASSERT_TRUE (emptyFolder.createDirectory());
    ASSERT_TRUE (fullFolder.getChildFile ("keep.txt").create());

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    const auto missingFolder = folder.getChildFile ("missing");

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };

    const Case cases[] = {
        { { path (input), "-o", path (emptyFolder) }, "is a folder" },
        { { path (input), "-o", path (fullFolder) }, "is a folder" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (emptyFolder) }, "is a folder" },
        { { path (input), "-o", path (missingFolder.getChildFile ("out.mid")) }, "does not exist" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (missingFolder.getChildFile ("out.tsv")) }, "does not exist" },
        { { path (input), "-o", path (input) }, "is the input file" },
        { { path (input), "-o", path (earlierMidi), "--tsv", path (earlierMidi) }, "both" },
    };

    for (const auto& c : cases)
        expectRefusal (c.arguments, c.message);
}

TEST_F (TranscribeTool, PathsThatNameTheInputOrAnExistingFileUnaskedAreRefused)
{
    const auto input = writeWav ("take.wav", 1.0);
    const auto sameFolder = folder.getChildFile ("same");
    const auto inputLink = folder.getChildFile ("take-link.wav");
    const auto existingMidi = folder.getChildFile ("take.mid");
    ASSERT_TRUE (input.createSymbolicLink (inputLink, false));
    ASSERT_TRUE (folder.createSymbolicLink (sameFolder, false));
    ASSERT_TRUE (existingMidi.replaceWithText ("the MIDI the take was rendered from"));

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };

    const Case cases[] = {
        { { path (inputLink), "-o", path (input) }, "is the input file" },
        { { path (input), "-o", path (inputLink) }, "is the input file" },
        { { path (input), "-o", path (sameFolder.getChildFile ("take.wav")) }, "is the input file" },
        { { path (input), "-o", path (existingMidi), "--tsv", path (sameFolder.getChildFile ("take.wav")) }, "is the input file" },
        { { path (input), "-o", path (folder.getChildFile ("new.mid")), "--tsv", path (sameFolder.getChildFile ("new.mid")) }, "both" },
        { { path (input), "-o", path (inputLink.getSiblingFile ("x.mid")), "--tsv", path (sameFolder.getChildFile ("x.mid")) }, "both" },
    };

    for (const auto& c : cases)
        expectRefusal (c.arguments, c.message);

    // Without -o, the file beside the take is not replaced.
    expectRefusal ({ "take.wav" }, existingMidi.getFullPathName() + " exists already and is not replaced: -o names the MIDI file to write", folder);
}

TEST_F (TranscribeTool, DevicesAndFifosAreWrittenIntoAndLinksKept)
{
    const auto input = writeWav ("take.wav", 1.0);
    const auto isMidi = [] (const juce::MemoryBlock& bytes) { return bytes.getSize() > 14 && std::memcmp (bytes.getData(), "MThd", 4) == 0; };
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
        std::thread reader ([&]
        {
            juce::FileInputStream in (fifo);
            in.readIntoMemoryBlock (received);
        });

        const auto run = runTool ({ input.getFullPathName(), "-o", fifo.getFullPathName() });
        ::close (keeper);
        reader.join();

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (isMidi (received));
        EXPECT_EQ (fileType (fifo), S_IFIFO);
    }

    // A link keeps pointing at its target, which now holds the MIDI file.
    const auto target = folder.getChildFile ("elsewhere/target.mid");
    const auto link = folder.getChildFile ("link.mid");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("an earlier result"));
    ASSERT_TRUE (target.createSymbolicLink (link, false));
    {
        const auto run = runTool ({ input.getFullPathName(), "-o", link.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (fileType (link), S_IFLNK);
        EXPECT_EQ (link.getLinkedTarget(), target);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes));
        EXPECT_TRUE (isMidi (bytes));
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "temporary files were left";
    }
}

TEST_F (TranscribeTool, LengthFieldsThatDisagreeWithTheFileAreAnalysedAsTheFileHolds)
{
    constexpr juce::uint32 dataBytes = 10 * 44100 * 2;
    const auto clean = writeSamples ("clean.wav", juce::WavAudioFormat(), 10.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    juce::MemoryBlock cleanBytes;
    ASSERT_TRUE (clean.loadFileAsData (cleanBytes));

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
    list.write ("LIST", 4);
    list.writeInt (16);
    list.write ("INFOISFT", 8);
    list.writeInt (4);
    list.write ("tool", 4);

    // An AIFF cut short the same way.
    const auto aiff = writeSamples ("cut.aiff", juce::AiffAudioFormat(), 10.0, 1, 16, SyntheticAudioReader::melody (44100.0));
    ASSERT_TRUE (aiff.getSize() > dataBytes);
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (aiff.loadFileAsData (bytes));
        ASSERT_TRUE (aiff.replaceWithData (bytes.getData(), bytes.getSize() - dataBytes / 2));
    }

    const auto whole = cleanBytes.getSize();
    const auto withList = (juce::uint32) (whole - 8 + list.getDataSize());

    struct Case
    {
        juce::File input;
        double analysedSeconds;
        juce::String warning;
    };

    const Case cases[] = {
        { variant ("unknown.wav", whole, 0xffffffffu, 0xffffffffu), 10.0, {} },
        { variant ("zero.wav", whole, 0u, 0u), 10.0, {} },
        { variant ("cut.wav", whole - dataBytes / 2, {}, {}), 5.0, "claims 10.00 s of audio, the file holds 5.00 s: analysing those" },
        { variant ("tenfold.wav", whole, {}, dataBytes * 10), 10.0, "claims 100.00 s of audio, the file holds 10.00 s: analysing those" },
        { variant ("tenth.wav", whole, {}, dataBytes / 10), 1.0, "claims 1.00 s of audio, but more data follows it in the file: analysing 1.00 s" },
        { variant ("list.wav", whole, withList, {}, list.getMemoryBlock()), 10.0, {} },
        { aiff, 5.0, "claims 10.00 s of audio, the file holds 5.00 s: analysing those" },
    };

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
        EXPECT_EQ (run.standardError, c.warning.isEmpty() ? juce::String()
                                                          : "zerno-transcribe: warning: the header of " + c.input.getFullPathName() + " " + c.warning);

        // Every note of the part analysed, away from its end, and none after it.
        const auto found = tsvOnsets (tsv);
        const auto before = [] (const std::vector<double>& onsets, double limit)
        {
            return std::count_if (onsets.begin(), onsets.end(), [limit] (double onset) { return onset < limit; });
        };

        EXPECT_EQ (before (found, c.analysedSeconds - 0.5), before (expected, c.analysedSeconds - 0.5));
        EXPECT_EQ (before (found, c.analysedSeconds), (std::ptrdiff_t) found.size());
    }
}

TEST_F (TranscribeTool, MessagesSayWhatIsWrong)
{
    // A 64-bit float WAV, which the framework cannot read.
    const auto doubles = folder.getChildFile ("doubles.wav");
    {
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        wav.writeInt (36 + 8 * 44100);
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        wav.writeShort (3);
        wav.writeShort (1);
        wav.writeInt (44100);
        wav.writeInt (8 * 44100);
        wav.writeShort (8);
        wav.writeShort (64);
        wav.write ("data", 4);
        wav.writeInt (8 * 44100);
        wav.writeRepeatedByte (0, 8 * 44100);
        ASSERT_TRUE (doubles.replaceWithData (wav.getData(), wav.getDataSize()));
    }

    const auto input = writeWav ("take.wav", 1.0);
    const auto aFile = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (aFile.replaceWithText ("not a folder"));

    expectRefusal ({ doubles.getFullPathName() }, "cannot read " + doubles.getFullPathName() + ": 64-bit float WAV is not supported");
    expectRefusal ({ input.getFullPathName(), "-o", aFile.getChildFile ("out.mid").getFullPathName() },
                   "cannot write " + aFile.getChildFile ("out.mid").getFullPathName() + ": " + aFile.getFullPathName() + " is not a folder");

    // A WAV is read by its content whatever its name.
    for (const auto* name : { "take.wave", "take" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (input.copyFileTo (folder.getChildFile (name)));
        const auto run = runTool ({ folder.getChildFile (name).getFullPathName(), "-o", folder.getChildFile ("out.mid").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.standardOutput.startsWith ("Wrote ")) << run.output;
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
        EXPECT_EQ (run.standardError, "zerno-transcribe: error: cannot write " + full.getFullPathName() + ": no space left on device");
    }
    ASSERT_TRUE (full.deleteFile());
}

TEST (StandardOutputToError, SendsStandardOutputToStandardErrorWhileItExists)
{
    const juce::TemporaryFile out, err;
    std::cout.flush();
    std::fflush (nullptr);

    const auto savedOut = ::dup (STDOUT_FILENO);
    const auto savedErr = ::dup (STDERR_FILENO);
    const auto outFile = ::open (out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto errFile = ::open (err.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2 (outFile, STDOUT_FILENO);
    ::dup2 (errFile, STDERR_FILENO);

    std::cout << "before" << std::endl;

    {
        const StandardOutputToError engineMessages;
        (void) ::write (STDOUT_FILENO, "raw line\n", 9);
        std::cout << "engine line" << std::endl;
        std::printf ("runtime line\n"); // buffered: flushed when the redirection ends
    }

    std::cout << "after" << std::endl;

    std::fflush (nullptr);
    ::dup2 (savedOut, STDOUT_FILENO);
    ::dup2 (savedErr, STDERR_FILENO);

    for (const auto fd : { savedOut, savedErr, outFile, errFile })
        ::close (fd);

    EXPECT_EQ (out.getFile().loadFileAsString(), "before\nafter\n");
    EXPECT_EQ (err.getFile().loadFileAsString(), "raw line\nengine line\nruntime line\n");
}

TEST_F (TranscribeTool, UsageErrorsShowTheUsage)
{
    for (const auto& arguments : { juce::StringArray {}, juce::StringArray { "a.wav", "--tsv" }, juce::StringArray { "--bogus", "a.wav" } })
    {
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: zerno-transcribe")) << run.output;
    }
}

TEST_F (TranscribeTool, AnUnknownModelNameIsAUsageErrorBeforeTheInputIsRead)
{
    // The input does not exist: a run that got as far as reading it would end with status 1.
    const auto missing = folder.getChildFile ("missing.wav").getFullPathName();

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

        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.standardError, "");

        for (const auto* text : { "usage: zerno-transcribe", "\"general\"", "\"guitar dist\"", "\"grand piano\"",
                                  "MIDI notes 21 to 108", "--version", "0 success", "2 usage error" })
            EXPECT_TRUE (run.standardOutput.contains (text)) << text << "\n" << run.standardOutput;
    }

    const auto version = runTool ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.standardOutput, juce::String ("zerno-transcribe ") + ZERNO_PROJECT_VERSION);
}

TEST_F (TranscribeTool, DoubleDashEndsTheOptions)
{
    const auto tone = writeWav ("tone.wav", 1.0);

    for (const auto* name : { "-take.wav", "--help", "--version" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (tone.copyFileTo (folder.getChildFile (name)));
        const auto midi = folder.getChildFile (juce::String (name) + ".mid");

        const auto run = runTool ({ "-o", midi.getFullPathName(), "--", name }, folder);

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.standardOutput.startsWith ("Wrote ")) << run.output;
        EXPECT_TRUE (midi.existsAsFile());
    }

    // After "--" an option name is the input, so a second one is one input too many.
    EXPECT_EQ (runTool ({ "--", "-take.wav", "-o" }, folder).exitCode, 2);
}

TEST_F (TranscribeTool, NonFiniteSamplesAreAnalysedAsSilenceWithOneWarning)
{
    const auto melody = SyntheticAudioReader::melody (44100.0);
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
        std::erase_if (onsets, [] (double onset) { return onset > 4.5 && onset < 6.5; });
        return std::pair (run, onsets);
    };

    const auto [cleanRun, expected] = transcribe (writeSamples ("clean.wav", juce::WavAudioFormat(), 10.0, 1, 32, melody));
    const auto [damagedRun, found] = transcribe (writeSamples ("damaged.wav", juce::WavAudioFormat(), 10.0, 1, 32, damaged));

    EXPECT_EQ (cleanRun.standardError, "");
    EXPECT_EQ (damagedRun.standardError, "zerno-transcribe: warning: 101 samples of " + folder.getChildFile ("damaged.wav").getFullPathName()
                                             + " are not finite (NaN or infinity) and were analysed as silence");
    EXPECT_GE (expected.size(), 14u) << "the melody's notes are found";
    EXPECT_EQ (found.size(), expected.size());
}

TEST_F (TranscribeTool, WritesTheExampleAsMidiAndTsv)
{
    const auto example = testsupport::sourceDirectory().getChildFile ("resources/examples/piano-example.flac");
    const auto midi = folder.getChildFile ("example.mid");
    const auto tsv = folder.getChildFile ("example.tsv");

    const auto run = runTool ({ "--algo", "grand piano", example.getFullPathName(), "-o", midi.getFullPathName(),
                                "--tsv", tsv.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The result is one line; anything the engine says goes to standard error.
    EXPECT_TRUE (run.standardOutput.matchesWildcard ("Wrote * notes to " + midi.getFullPathName() + "*", false)) << run.output;
    EXPECT_EQ (juce::StringArray::fromLines (run.standardOutput).size(), 1) << run.output;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "temporary files were left";

    juce::FileInputStream in (midi);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 2);

    int noteOns = 0;
    for (const auto* event : *file.getTrack (1))
        noteOns += event->message.isNoteOn() ? 1 : 0;

    const auto lines = juce::StringArray::fromLines (tsv.loadFileAsString().trimEnd());
    EXPECT_GT (noteOns, 0);
    EXPECT_EQ (lines.size(), noteOns);

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        ASSERT_EQ (fields.size(), 4) << line;
        EXPECT_LE (0.0, fields[0].getDoubleValue()) << line;
        EXPECT_LT (fields[0].getDoubleValue(), fields[1].getDoubleValue()) << line;
        EXPECT_TRUE (juce::isPositiveAndBelow (fields[2].getIntValue(), 128)) << line;
        EXPECT_TRUE (fields[3].getIntValue() >= 1 && fields[3].getIntValue() <= 127) << line;
    }
}

#endif
