#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#ifdef ZERNO_TRANSCRIBE_TOOL

namespace
{
struct ToolRun
{
    juce::String output;
    juce::uint32 exitCode = 0;
};

ToolRun runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { ZERNO_TRANSCRIBE_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command))
    {
        ADD_FAILURE() << "could not start " << ZERNO_TRANSCRIBE_TOOL;
        return run;
    }

    // Debug builds of the framework print their version at start-up; that is not the tool's output.
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (process.readAllProcessOutput()))
        if (! line.startsWith ("JUCE v"))
            lines.add (line);

    run.output = lines.joinIntoString ("\n");
    process.waitForProcessToFinish (60000);
    run.exitCode = process.getExitCode();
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
};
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

    const Case cases[] = {
        { folder.getChildFile ("missing.wav"), "no such file" },
        { notAudio, "not an audio file" },
        { emptyWav, "no audio in" },
    };

    for (const auto& c : cases)
    {
        const auto midi = folder.getChildFile ("out.mid");
        const auto run = runTool ({ c.input.getFullPathName(), "-o", midi.getFullPathName() });

        EXPECT_EQ (run.exitCode, 1u) << c.input.getFileName();
        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        EXPECT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("zerno-transcribe: error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (midi.exists());
    }
}

TEST_F (TranscribeTool, UsageErrorsShowTheUsage)
{
    for (const auto& arguments : { juce::StringArray {}, juce::StringArray { "a.wav", "--tsv" }, juce::StringArray { "--bogus", "a.wav" } })
    {
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2u) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: zerno-transcribe")) << run.output;
    }
}

TEST_F (TranscribeTool, WritesTheExampleAsMidiAndTsv)
{
    const auto example = juce::File (ZERNO_SOURCE_DIR).getChildFile ("resources/examples/piano-example.flac");
    const auto midi = folder.getChildFile ("example.mid");
    const auto tsv = folder.getChildFile ("example.tsv");

    const auto run = runTool ({ "--algo", "grand piano", example.getFullPathName(), "-o", midi.getFullPathName(),
                                "--tsv", tsv.getFullPathName() });

    if (run.output.contains ("could not be loaded"))
        GTEST_SKIP() << "this build embeds no note models";

    ASSERT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains (midi.getFullPathName())) << run.output;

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
