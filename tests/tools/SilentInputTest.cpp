// The transcription tool on takes that hold only silence or the dither of 16-bit audio, and
// on a quiet recording that holds notes.

#include <gtest/gtest.h>

#ifdef ZERNO_TRANSCRIBE_TOOL

#include "support/PianoExample.h"
#include "support/analysis/QuietAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Each test writes its takes into a folder of its own and runs the tool as a child process,
// comparing its exit status and standard error line for line.
class SilentInput : public ::testing::Test
{
protected:
    // The folder's unique path is borrowed from a temporary file that is not itself created; SetUp
    // makes a directory there and TearDown removes it with everything the runs wrote.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        const auto file = folder.getChildFile (name);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        // A writer that cannot be made fails the test, yet the path is still returned, so the
        // later checks name the missing file.
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
        {
            EXPECT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
        }

        return file;
    }

    /** "exit N", then the tool's lines on standard error, one a line (debug builds of the
        framework print a version line first, which is left out). */
    juce::String transcribe (const juce::File& input)
    {
        juce::ChildProcess tool;

        // Only standard error is captured: the status line and the warnings these tests expect are
        // on it.
        if (! tool.start (juce::StringArray { ZERNO_TRANSCRIBE_TOOL, input.getFullPathName(), "-o", midiFileOf (input).getFullPathName() },
                          juce::ChildProcess::wantStdErr))
            return "could not start the tool";

        const auto output = juce::StringArray::fromLines (tool.readAllProcessOutput().trimEnd());
        // The exit line comes first, so one string comparison checks the status and the messages
        // together.
        juce::StringArray lines ("exit " + juce::String (tool.getExitCode()));

        for (const auto& line : output)
            if (! line.startsWith ("JUCE v"))
                lines.add (line);

        return lines.joinIntoString ("\n");
    }

    // The MIDI file is written beside the input with its extension changed, e.g. dither.wav to
    // dither.mid, which the expected status lines name.
    static juce::File midiFileOf (const juce::File& input) { return input.withFileExtension (".mid"); }

    juce::TemporaryFile folderFile;
    // Initialised from folderFile, so it must stay declared after it.
    juce::File folder = folderFile.getFile();
};
} // namespace

TEST_F (SilentInput, ASilentTakeGivesOneWarningAndNoNotes)
{
    constexpr double rate = 44100.0;

    // Five minutes of a stereo take's dither were once analysed as loud noise: 80 notes.
    const juce::File takes[] = {
        writeWav ("dither.wav", testsupport::audioOf (2, (int) (300 * rate), testsupport::silentTakeDither), rate, 16),
        writeWav ("digital silence.wav", testsupport::audioOf (1, (int) (2 * rate), [] (juce::int64, int) { return 0.0f; }), rate, 16),
    };

    for (const auto& take : takes)
    {
        SCOPED_TRACE (take.getFileName());
        // The whole output must match: exit 0, exactly one warning, then the status line with 0
        // notes; any other line on standard error fails the comparison.
        EXPECT_EQ (transcribe (take), "exit 0\n"
                                      "zerno-transcribe: warning: " + take.getFullPathName() + " is silent (its peak is at or below -84 dBFS): no notes\n"
                                      "Wrote 0 notes to " + midiFileOf (take).getFullPathName());
        EXPECT_TRUE (midiFileOf (take).existsAsFile());
    }
}

TEST_F (SilentInput, TheExampleRecordedAtMinus80DbfsIn24BitGivesItsNotes)
{
    double rate = 0.0;
    const auto example = testsupport::readPianoExample (rate);
    ASSERT_GT (example.getNumSamples(), 0);

    const auto loud = writeWav ("loud.wav", example, rate, 24);
    // A gain of 1.0e-4 is 20 · log10 (1.0e-4) = -80 dBFS, the level the test's name gives.
    const auto quiet = writeWav ("quiet.wav", testsupport::quiet24BitCopy (example, 1.0e-4f), rate, 24);

    const auto loudLines = transcribe (loud);
    // The loud run must have found notes, or the comparison below would pass with two empty
    // transcriptions.
    ASSERT_TRUE (loudLines.startsWith ("exit 0\nWrote ") && ! loudLines.startsWith ("exit 0\nWrote 0 ")) << loudLines;

    // The two runs' outputs differ only in the MIDI path, so once it is swapped the quiet take
    // must give the loud take's exact lines, note count included.
    EXPECT_EQ (transcribe (quiet), loudLines.replace (midiFileOf (loud).getFullPathName(), midiFileOf (quiet).getFullPathName()));
}

#endif
