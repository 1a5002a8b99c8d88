#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"
#include "model/Identifiers.h"
#include "model/SongModelNonAra.h"
#include "plugin/processor/PlayHeadState.h"
#include "support/AllocationCounter.h"
#include "support/AudioProbe.h"
#include "support/CaptureFixtures.h"
#include "support/CerrCapture.h"
#include "support/LogCapture.h"
#include "support/PlaybackFixtures.h"
#include "support/TransportPlayHead.h"
#include "support/analysis/NoteListFixtures.h"
#include "support/model/MidiFileParsing.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <thread>

namespace nonararenderertest
{
using namespace testcapture;
using PositionInfo = juce::AudioPlayHead::PositionInfo;

constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms
constexpr double blockSeconds = blockSize / rate;

/** A host's play head reporting whatever the test sets. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

/** A host that gives less of a block's place than its transport knows: 0 s for every block
    while its quarters advance, no seconds at all, or 0 s and quarter 0 for every block. */
class HostPlace final : public juce::AudioPlayHead
{
public:
    enum class Gives
    {
        all,
        zeroSeconds,
        noSeconds,
        nothing
    };

    HostPlace (const juce::AudioPlayHead& transportToUse, Gives givesToUse) : transport (transportToUse), gives (givesToUse) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        auto position = transport.getPosition();

        if (gives == Gives::noSeconds)
        {
            position->setTimeInSeconds ({});
            position->setTimeInSamples ({});
        }
        else if (gives != Gives::all)
        {
            position->setTimeInSeconds (0.0);
            position->setTimeInSamples (0);
        }

        if (gives == Gives::nothing)
        {
            position->setPpqPosition (0.0);
            position->setPpqPositionOfLastBarStart (0.0);
            position->setBarCount (0);
        }

        return position;
    }

private:
    const juce::AudioPlayHead& transport;
    Gives gives;
};

/** The transport a host reports for a block: a tempo and signature from a bar origin. */
struct Transport
{
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double originSeconds = 0.0;  // where originQuarters lies
    double originQuarters = 0.0; // a bar start

    PositionInfo at (double seconds, bool playing = true) const
    {
        const auto quarters = originQuarters + (seconds - originSeconds) * bpm / 60.0;
        const auto quartersPerBar = numerator * 4.0 / denominator;
        PositionInfo position;
        position.setIsPlaying (playing);
        position.setTimeInSeconds (seconds);
        position.setTimeInSamples ((juce::int64) std::llround (seconds * rate));
        position.setBpm (bpm);
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        position.setPpqPosition (quarters);
        position.setPpqPositionOfLastBarStart (originQuarters + std::floor ((quarters - originQuarters) / quartersPerBar + 1.0e-9) * quartersPerBar);
        return position;
    }
};

/** What Debian's Ardour 7 reports through JUCE 7.0.5's VST3 client at a song sample while
    it plays from the song's start in 4/4: in the pre-roll the client reads the time as 0
    while the quarters stay below 0, and the last bar start lies one bar ahead (bar 1 starts
    at quarter 4). Ardour rounds the quarters to its 1/1920 quarter (as logged: -60 ticks at
    sample -752, where -60.16 is exact); the other rows keep them exact.
*/
PositionInfo ardourPosition (juce::int64 songSample, double bpm, bool roundsToTicks = false)
{
    constexpr double ticksPerQuarter = 1920.0;
    const auto exact = (double) songSample / rate * bpm / 60.0;
    const auto quarters = roundsToTicks ? std::round (exact * ticksPerQuarter) / ticksPerQuarter : exact;
    PositionInfo position;
    position.setIsPlaying (true);
    position.setTimeInSeconds ((double) std::max<juce::int64> (songSample, 0) / rate);
    position.setTimeInSamples (std::max<juce::int64> (songSample, 0));
    position.setBpm (bpm);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    position.setPpqPosition (quarters);
    position.setPpqPositionOfLastBarStart ((std::floor (quarters / 4.0) + 1.0) * 4.0);
    return position;
}

/** Ardour's pre-rolls as seen: quarters -0.074 at 120 bpm, 37 ms; -0.0267 at 100 bpm, 16 ms;
    and as logged headless with 1,776 samples of latency compensation, where Ardour 7.3 ended
    a pre-roll block at the song's start ([-752, 0), then 272 samples) and rounded its
    quarters. Rounded, 1,020 samples of pre-roll read as 1,025: the block across the song's
    start seems to lie before it.
*/
struct ArdourRun
{
    double bpm;
    juce::int64 preRoll; // samples
    double preRollSeconds;
    bool roundsToTicks = false;
    bool endsABlockAtTheSongsStart = false;
};

constexpr ArdourRun ardourRuns[] { { 120.0, 1776, 0.037 }, { 100.0, 768, 0.016 }, { 120.0, 1776, 0.037, true },
                                   { 120.0, 1776, 0.037, true, true }, { 120.0, 1020, 0.02125, true } };

/** What a host gives of each block's place: all of Ardour's through the framework's VST3
    client, the same without quarters (a pre-roll then reads 0 s), quarters with 0 s for
    every block, or no seconds at all.
*/
enum class HostGives
{
    secondsAndQuarters,
    secondsOnly,
    zeroSecondsAndQuarters,
    noSeconds
};

/** A loop range in seconds, which a host that cycles reports with each block. */
using LoopRange = std::optional<std::pair<double, double>>;

PositionInfo hostPosition (HostGives gives, juce::int64 songSample, bool playing, const LoopRange& loop = {},
                           double bpm = 120.0)
{
    auto position = ardourPosition (songSample, bpm);
    position.setIsPlaying (playing);

    if (loop.has_value())
    {
        position.setIsLooping (true);
        position.setLoopPoints (juce::AudioPlayHead::LoopPoints { loop->first * 2.0, loop->second * 2.0 });
    }

    if (gives == HostGives::zeroSecondsAndQuarters)
    {
        position.setTimeInSeconds (0.0);
        position.setTimeInSamples (0);
    }
    else if (gives != HostGives::secondsAndQuarters)
    {
        position.setPpqPosition ({});
        position.setPpqPositionOfLastBarStart ({});
    }

    if (gives == HostGives::noSeconds)
    {
        position.setTimeInSeconds ({});
        position.setTimeInSamples ({});
    }

    return position;
}

/** A stretch of the song a host plays: after its stopped blocks, from one song sample to
    another, at a tempo. */
struct Stretch
{
    juce::int64 from, to;
    int stoppedBlocksBefore = 0;
    double bpm = 120.0;
};

juce::int64 songSample (double seconds)
{
    return (juce::int64) std::llround (seconds * rate);
}

class NonAraRendererTest : public ::testing::Test
{
protected:
    NonAraRendererTest()
    {
        folder.createDirectory();
        model.addGroup ("T", "T", 0);
    }

    ~NonAraRendererTest() override { folder.deleteRecursively(); }

    /** One block as the processor hands it over: the host's position goes into the
        play-head state first. The block holds the test signal from signalStart on.
    */
    juce::AudioBuffer<float> playBlock (const juce::Optional<PositionInfo>& position, juce::int64 signalStart,
                                        int length = blockSize, int channels = 2)
    {
        juce::AudioBuffer<float> block (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                block.setSample (c, i, signalSample (c, signalStart + i));

        playHead.position = position;
        playHeadState.update (position.hasValue() ? std::optional<PositionInfo> (*position) : std::nullopt, false);
        renderer.process (block, &playHead, playHeadState);
        return block;
    }

    /** Plays blocks of the transport from `from` for `seconds`; returns the samples played. */
    juce::int64 play (const Transport& transport, double from, double seconds, juce::int64 signalStart)
    {
        juce::int64 played = 0;

        for (double t = from; t < from + seconds - 1.0e-9; t += blockSeconds)
        {
            playBlock (transport.at (t), signalStart + played);
            played += blockSize;
        }

        return played;
    }

    /** Plays the song as Ardour does from its pre-roll to `seconds`, in host blocks of up to
        1024 samples; the input is silent but for a click at the song's sample 0 when asked.
        Returns the blocks as the renderer left them, from the pre-roll's first sample on.
    */
    juce::AudioBuffer<float> playArdour (const ArdourRun& run, double seconds, bool click = true)
    {
        constexpr int hostBlock = 1024;
        const auto end = (juce::int64) std::llround (seconds * rate);
        juce::AudioBuffer<float> out (2, (int) (run.preRoll + end));

        for (juce::int64 songSample = -run.preRoll, length = 0; songSample < end; songSample += length)
        {
            length = std::min<juce::int64> (hostBlock, end - songSample);

            if (run.endsABlockAtTheSongsStart && songSample < 0)
                length = std::min (length, -songSample);

            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, (int) (songSample + run.preRoll), (int) length);
            block.clear();

            if (click && songSample <= 0 && songSample + length > 0)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, (int) -songSample, 1.0f);

            playHead.position = ardourPosition (songSample, run.bpm, run.roundsToTicks);
            playHeadState.update (*playHead.position, false);
            renderer.process (block, &playHead, playHeadState);
        }

        return out;
    }

    /** Plays the stretches as a host with blocks of hostBlock samples that ends a block at a
        loop's end; every block holds the test signal at its song samples.
    */
    void playHost (HostGives gives, const std::vector<Stretch>& stretches, const LoopRange& loop = {}, int hostBlock = 1024)
    {
        juce::int64 stoppedAt = 0;

        for (const auto& stretch : stretches)
        {
            for (int b = 0; b < stretch.stoppedBlocksBefore; ++b)
                playBlock (hostPosition (gives, stoppedAt, false, loop), stoppedAt, hostBlock);

            for (auto sample = stretch.from; sample < stretch.to; sample += hostBlock)
                playBlock (hostPosition (gives, sample, true, loop, stretch.bpm), sample,
                           (int) std::min<juce::int64> (hostBlock, stretch.to - sample));

            stoppedAt = stretch.to;
        }
    }

    /** A capture of Ardour playing from its pre-roll for `seconds`. */
    CaptureResult captureArdour (const ArdourRun& run, double seconds)
    {
        renderer.prepareToPlay (rate, 1024, 2);
        renderer.startCapture (folder.getChildFile ("ardour.wav").getNonexistentSibling());
        playArdour (run, seconds);
        return renderer.stopCapture();
    }

    /** The note-on ticks of the file the song writes for notes at these host times, and
        the tempos of its conductor track in microseconds per quarter.
    */
    std::pair<std::vector<juce::int64>, std::vector<int>> exportNotes (const SongModelNonAra& song,
                                                                       const std::vector<double>& times)
    {
        juce::MidiMessageSequence notes;

        for (size_t i = 0; i < times.size(); ++i)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, 60 + (int) i, (juce::uint8) 100).withTimeStamp (times[i]));
            notes.addEvent (juce::MidiMessage::noteOff (1, 60 + (int) i).withTimeStamp (times[i] + 0.1));
        }

        notes.updateMatchedPairs();
        const auto file = folder.getChildFile ("notes.mid");
        EXPECT_TRUE (song.writeMidiFile (file, notes, 0.0, 60.0, {}));

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto parsed = testsupport::parseMidiFile (data);
        std::pair<std::vector<juce::int64>, std::vector<int>> exported;

        if (! parsed || parsed->tracks.size() != 2)
        {
            ADD_FAILURE() << "not a two-track file";
            return exported;
        }

        for (const auto& e : parsed->tracks[0])
            if (e.bytes.size() == 6 && e.bytes[0] == 0xff && e.bytes[1] == 0x51)
                exported.second.push_back ((e.bytes[3] << 16) | (e.bytes[4] << 8) | e.bytes[5]);

        for (const auto& e : parsed->tracks[1])
            if (e.bytes.size() == 3 && (e.bytes[0] & 0xf0) == 0x90)
                exported.first.push_back (e.tick);

        return exported;
    }

    static bool equalsSignal (const juce::AudioBuffer<float>& block, juce::int64 signalStart)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (block.getSample (c, i) != signalSample (c, signalStart + i))
                    return false;

        return true;
    }

    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    testplayback::PianoFactory pianos;
    juce::MidiKeyboardState keyboard;
    PlayHeadState playHeadState;
    TestPlayHead playHead;
    ZernoNonAraPlaybackRenderer renderer { &pianos.factory, model, keyboard };
};

// A capture through the renderer: the host hears its audio unchanged, the file holds it,
// the result places it at the first played block, and the transport snapshots of a tempo
// and signature change build the song model's timeline.
TEST_F (NonAraRendererTest, CaptureRecordsTheAudioAndTheTransport)
{
    renderer.setGroupName ("T");
    renderer.getMidiRenderer().syncGroupSettings ("T");
    renderer.prepareToPlay (rate, blockSize, 2);
    const auto file = folder.getChildFile ("take.wav");

    // Playing before the capture: the track is rendered (its audio kept at unity).
    const auto before = playBlock (Transport().at (0.5), 0);
    EXPECT_TRUE (equalsSignal (before, 0));

    renderer.startCapture (file);
    EXPECT_TRUE (renderer.isCapturing());

    // 4 s of 4/4 at 120 bpm from 1.0 s, then 6/8 at 90 bpm from quarter 10 (at 5.0 s).
    const Transport fourFour { 120.0, 4, 4, 0.0, 0.0 };
    const Transport sixEight { 90.0, 6, 8, 5.0, 10.0 };
    juce::int64 signal = 0;
    bool unchanged = true;

    for (double t = 1.0; t < 9.0 - 1.0e-9; t += blockSeconds)
    {
        const auto out = playBlock ((t < 5.0 - 1.0e-9 ? fourFour : sixEight).at (t), signal);
        unchanged = unchanged && equalsSignal (out, signal);
        signal += blockSize;
    }

    EXPECT_TRUE (unchanged);
    const auto result = renderer.stopCapture();
    EXPECT_FALSE (renderer.isCapturing());
    EXPECT_EQ (result.filePath, file.getFullPathName());
    EXPECT_DOUBLE_EQ (result.startSeconds, 1.0);
    EXPECT_DOUBLE_EQ (result.lengthSeconds, (double) signal / rate);

    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumSamples(), signal);
    EXPECT_EQ (firstMismatch (wav.audio, 0, (int) signal, 0), signal);

    // One record at the first block, one per bar start, one for the change.
    const auto& snapshots = renderer.getTransportSnapshots();
    ASSERT_FALSE (snapshots.empty());
    EXPECT_DOUBLE_EQ (snapshots.front().timeSeconds, 1.0);
    EXPECT_EQ (snapshots.front().barNumber, 1);
    EXPECT_EQ (snapshots.size(), 1u + 2u + 2u); // 1.0 s; bars at 2 and 4 s; 6/8 bars at 5 and 7 s

    SongModelNonAra song;
    song.addTransportSnapshots (snapshots);
    EXPECT_NEAR (song.secondsToQuarters (5.0), 10.0, 1.0e-6);
    EXPECT_NEAR (song.secondsToQuarters (7.0), 13.0, 1.0e-6);
    ASSERT_EQ (song.getMeterMap().size(), 2u);
    EXPECT_EQ (song.getMeterMap().back().numerator, 6);
    EXPECT_NEAR (song.getMeterMap().back().time, 5.0, 1.0e-6);
}

// The host stops and plays again within a capture: the stopped blocks pass unchanged, a
// resume where it stopped goes on in the same file, and a resume elsewhere adds nothing.
TEST_F (NonAraRendererTest, PausedCaptureGoesOnOnlyWhereItStopped)
{
    renderer.prepareToPlay (rate, blockSize, 2);

    for (const auto& [resumeAt, captured] : { std::pair { 3.0, 2.0 }, std::pair { 10.0, 1.0 } })
    {
        SCOPED_TRACE (resumeAt);
        renderer.startCapture (folder.getChildFile ("paused.wav").getNonexistentSibling());

        const Transport transport;
        auto signal = play (transport, 2.0, 1.0, 0);
        const auto stopped = playBlock (transport.at (3.0, false), signal);
        EXPECT_TRUE (equalsSignal (stopped, signal));
        signal += play (transport, resumeAt, 1.0, signal);

        const auto result = renderer.stopCapture();
        EXPECT_DOUBLE_EQ (result.startSeconds, 2.0);
        EXPECT_DOUBLE_EQ (result.lengthSeconds, captured);
        EXPECT_EQ (readWav (juce::File (result.filePath)).audio.getNumSamples(), songSample (captured));
    }
}

// A capture holds one continuous pass of the song. Once a block lies elsewhere than where
// the one before it ended (a loop, a locate, a resume elsewhere) it takes nothing more and
// logs where the host jumped; a resume in place after the host's pre-roll goes on without a
// gap or a repeat. A time the host did not really give (no seconds, or a pre-roll the client
// clamps to 0 s) is compared with nothing. A host whose seconds stay at 0 is followed by its
// quarters, which in a small block move less than the host's rounding: quarters that stand
// still for a block, after they moved, went back. The file holds the song from its first
// sample on.
TEST_F (NonAraRendererTest, ACaptureHoldsOnePassOfTheSong)
{
    constexpr juce::int64 preRoll = 1776;
    const auto preRollSeconds = (double) preRoll / rate;

    struct Case
    {
        const char* what;
        HostGives gives;
        std::vector<Stretch> stretches;
        double clipStart, clipLength;
        juce::int64 fileStart; // the song sample the file begins with
        std::optional<std::pair<double, double>> jump;
        // Where the file leaves the song: at this frame it goes on with this song sample.
        std::optional<std::pair<juce::int64, juce::int64>> seam {};
        LoopRange loop {};
        int hostBlock = 1024;
    };

    const auto all = HostGives::secondsAndQuarters;
    const auto at = songSample;

    const Case cases[] {
        { "a loop over 2-6 s", all, { { 0, at (6) }, { at (2), at (6) }, { at (2), at (6) }, { at (2), at (2.7) } }, 0.0, 6.0, 0, std::pair { 6.0, 2.0 }, {}, std::pair { 2.0, 6.0 } },
        { "a loop over 2-6 s without its range: the block before the loop back is dropped", all, { { 0, at (6) }, { at (2), at (6) }, { at (2), at (2.7) } }, 0.0, 6.0 - 256 / rate, 0, std::pair { 6.0, 2.0 } },
        { "a loop over the song's start", all, { { 0, at (4) }, { 0, at (4) }, { 0, at (1) } }, 0.0, 4.0, 0, std::pair { 4.0, 0.0 }, {}, std::pair { 0.0, 4.0 } },
        { "a loop over the song's start, without quarters", HostGives::secondsOnly, { { 0, at (4) }, { 0, at (2) } }, 0.0, 4.0 - 512 / rate, 0, std::pair { 4.0, 0.0 } },
        { "a locate forward while playing", all, { { at (1), at (3) }, { at (8), at (10) } }, 1.0, 2.0, at (1), std::pair { 3.0, 8.0 } },
        { "a resume in place after a pre-roll from the bar before", all, { { -preRoll, at (4.03) }, { at (4.03) - preRoll, at (6), 10 } }, 0.0, 6.0, 0, std::nullopt },
        { "a resume in place without a pre-roll", all, { { 0, at (3) }, { at (3), at (5), 10 } }, 0.0, 5.0, 0, std::nullopt },
        { "a resume elsewhere", all, { { -preRoll, at (3) }, { at (10) - preRoll, at (12), 10 } }, 0.0, 3.0, 0, std::pair { 3.0, 10.0 - preRollSeconds } },
        { "a resume 0.2 s before the stop", all, { { 0, at (3) }, { at (2.8), at (5), 10 } }, 0.0, 3.0, 0, std::pair { 3.0, 2.8 } },
        { "a host without seconds", HostGives::noSeconds, { { at (2), at (3) }, { at (3), at (4), 10 } }, 0.0, 2.0, at (2), std::nullopt },
        { "a pre-roll without quarters", HostGives::secondsOnly, { { -preRoll, at (3) } }, 0.0, 3.0 + preRollSeconds, -preRoll, std::nullopt },
        { "stop, locate to 0 and play", all, { { 0, at (3) }, { 0, at (2), 10 } }, 0.0, 3.0, 0, std::pair { 3.0, 0.0 } },
        { "stop, locate to 0 and play, without quarters", HostGives::secondsOnly, { { 0, at (3) }, { 0, at (2), 10 } }, 0.0, 3.0, 0, std::pair { 3.0, 0.0 } },
        { "a stop within the tolerance of 0 and a resume at 0: what was taken is not taken again", all, { { 0, 64 }, { 0, at (1), 10 } }, 0.0, 1.0, 0, std::nullopt },
        { "a stop within the tolerance of 0 and a resume at 0 at another tempo, without quarters", HostGives::secondsOnly, { { 32, 64 }, { 0, at (1), 10, 100.0 } }, 32 / rate, 1.0 + 32 / rate, 32, std::nullopt, std::pair { juce::int64 { 32 }, juce::int64 { 0 } } },
        { "Home, Play after a pass that ended at 50 ms, without quarters", HostGives::secondsOnly, { { 0, at (0.05) }, { 0, at (1), 10 } }, 0.0, 0.05, 0, std::pair { 0.05, 0.0 } },
        { "a locate 10 ms forward while playing", all, { { 0, at (1) }, { at (1.01), at (2) } }, 0.0, 1.0, 0, std::pair { 1.0, 1.01 } },
        { "a gap of 1 ms while playing", all, { { 0, at (1) }, { at (1.001), at (1.5) } }, 0.0, 1.499, 0, std::nullopt, std::pair { at (1), at (1.001) } },
        { "a host whose seconds stay at 0, in 32-sample blocks: quarters that stand still for a block are a jump back", HostGives::zeroSecondsAndQuarters, { { 0, 50 * 32 }, { 49 * 32, 60 * 32 } }, 0.0, 49 * 32 / rate, 0, std::pair { 50 * 32 / rate, 49 * 32 / rate }, {}, {}, 32 },
    };

    renderer.prepareToPlay (rate, 1024, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testsupport::LogCapture log;
        renderer.startCapture (folder.getChildFile ("pass.wav").getNonexistentSibling());
        playHost (c.gives, c.stretches, c.loop, c.hostBlock);
        const auto jump = renderer.reportHostJump();
        const auto result = renderer.stopCapture();

        EXPECT_NEAR (result.startSeconds, c.clipStart, 1.0e-9);
        EXPECT_NEAR (result.lengthSeconds, c.clipLength, 1.0e-9);

        const auto audio = readWav (juce::File (result.filePath)).audio;
        EXPECT_EQ (audio.getNumSamples(), songSample (c.clipLength));
        const auto seam = c.seam.value_or (std::pair { (juce::int64) audio.getNumSamples(), juce::int64 {} });
        EXPECT_EQ (firstMismatch (audio, 0, (int) seam.first, c.fileStart), seam.first)
            << "the file holds the song's samples in order";
        EXPECT_EQ (firstMismatch (audio, (int) seam.first, audio.getNumSamples(), seam.second - seam.first), audio.getNumSamples())
            << "after the seam";

        const auto& snapshots = renderer.getTransportSnapshots();

        for (size_t i = 1; i < snapshots.size(); ++i)
            EXPECT_GT (snapshots[i].timeSeconds, snapshots[i - 1].timeSeconds) << "a record from another pass";

        EXPECT_FALSE (snapshots.empty());
        EXPECT_TRUE (snapshots.empty() || snapshots.back().timeSeconds <= c.clipStart + c.clipLength);

        const auto logged = log.linesStartingWith ("Capture took no more audio");
        EXPECT_EQ (logged.size(), c.jump.has_value() ? 1 : 0) << "logged once, however often asked";
        EXPECT_EQ (jump.has_value(), c.jump.has_value());

        if (c.jump.has_value() && jump.has_value() && logged.size() == 1)
        {
            EXPECT_NEAR (jump->fromSeconds, c.jump->first, 1.0e-9);
            EXPECT_NEAR (jump->toSeconds, c.jump->second, 1.0e-9);
            EXPECT_TRUE (logged[0].contains ("from " + juce::String (c.jump->first, 3) + " s to "
                                             + juce::String (c.jump->second, 3) + " s"))
                << logged[0];
        }
    }
}

// A host that wraps to its loop's start inside a block hands over audio from the loop's
// start at the block's end. Where the block carries the loop range the take ends at the
// loop's end; where it does not, the block is held back and dropped once the next one
// shows the loop back. A block that nothing follows (a host stop, Stop Capture) stays.
// Loop points without the looping flag (the framework's VST3 client reads them from
// another host flag) are a range the host does not cycle over. A capture from exactly 0 s
// is placed there like any other: the block after a wrap in its first block is a jump. A
// loop shorter than a block wraps more than once in it: the take ends at the loop's end
// all the same. A host that gives no seconds of its own, 0 s or none at all, is followed by
// its quarters going on; one whose quarters stand at 0 too gives nothing to place a block
// by, and its blocks are kept as they come.
TEST_F (NonAraRendererTest, ALoopEndInsideABlockLeavesNothingAfterIt)
{
    constexpr int hostBlock = 1024;

    struct Case
    {
        const char* what;
        LoopRange loop;
        bool reportsLoop;
        int blocks;
        bool hostStops;
        juce::int64 frames; // the song's samples from `from` on that the file holds
        bool jumps;
        double from = 5.0;
        bool cycles = true;
        HostPlace::Gives gives = HostPlace::Gives::all;
    };

    using Gives = HostPlace::Gives;

    const Case cases[] {
        { "the block carries the loop range", std::pair { 2.0, 6.0 }, true, 60, false, songSample (1.0), true },
        { "the block carries no loop range", std::pair { 2.0, 6.0 }, false, 60, false, 46 * hostBlock, true },
        { "a host stop keeps the last block", std::nullopt, true, 24, true, 24 * hostBlock, false },
        { "a host stop right after the block that holds the loop's end keeps it up to there", std::pair { 2.0, 6.0 }, true, 47, true, songSample (1.0), false },
        { "Stop Capture right after the block that holds the loop's end keeps it up to there", std::pair { 2.0, 6.0 }, true, 47, false, songSample (1.0), false },
        { "Stop Capture keeps the last block", std::nullopt, true, 24, false, 24 * hostBlock, false },
        { "loop points without the looping flag: the host plays on", std::pair { 2.0, 6.0 }, true, 60, false, 60 * hostBlock, false, 5.0, false },
        { "a capture from 0 s whose first block holds the loop's end", std::pair { 0.0, 0.015 }, true, 4, false, 720, true, 0.0 },
        { "a capture from 0 s whose first block holds the loop's end, without the range", std::pair { 0.0, 0.015 }, false, 4, false, 0, true, 0.0 },
        { "a loop shorter than a block, from 0 s", std::pair { 0.002, 0.010 }, true, 4, false, 480, true, 0.0 },
        { "a capture 3 samples before the end of a loop shorter than a block", std::pair { 0.002, 0.010 }, true, 4, false, 3, true, 477 / rate },
        { "a host whose seconds stay at 0 while its quarters advance", std::nullopt, true, 93, false, 93 * hostBlock, false, 5.0, true, Gives::zeroSeconds },
        { "a host whose seconds stay at 0, cycling with the range", std::pair { 2.0, 6.0 }, true, 60, false, songSample (1.0), true, 5.0, true, Gives::zeroSeconds },
        { "a host without seconds, cycling with the range", std::pair { 2.0, 6.0 }, true, 60, false, songSample (1.0), true, 5.0, true, Gives::noSeconds },
        { "a host whose seconds and quarters stay at 0", std::nullopt, true, 93, false, 93 * hostBlock, false, 5.0, true, Gives::nothing },
    };

    renderer.prepareToPlay (rate, hostBlock, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testsupport::LogCapture log;
        testsupport::TransportPlayHead transport (rate, 120.0);
        transport.loop = c.loop;
        transport.reportsLoop = c.reportsLoop;
        transport.cycles = c.cycles;
        transport.moveTo (c.from);
        HostPlace host { transport, c.gives };
        renderer.startCapture (folder.getChildFile ("loop.wav").getNonexistentSibling());
        juce::AudioBuffer<float> block (2, hostBlock);

        for (int b = 0; b < c.blocks + (c.hostStops ? 1 : 0); ++b)
        {
            transport.playing = b < c.blocks;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < hostBlock; ++i)
                    block.setSample (ch, i, signalSample (ch, transport.songSampleAt (i)));

            playHeadState.update (*host.getPosition(), false);
            renderer.process (block, &host, playHeadState);
            transport.advance (hostBlock);
        }

        const auto result = renderer.stopCapture();
        const auto audio = readWav (juce::File (result.filePath)).audio;
        EXPECT_EQ (audio.getNumSamples(), c.frames);
        EXPECT_EQ (firstMismatch (audio, 0, audio.getNumSamples(), songSample (c.from)), audio.getNumSamples())
            << "the file holds the song from where it began, nothing from the loop's start";
        EXPECT_NEAR (result.lengthSeconds, (double) c.frames / rate, 1.0e-9);
        EXPECT_EQ (log.linesStartingWith ("Capture took no more audio").size(), c.jumps ? 1 : 0);
    }
}

/** A tempo from a song sample on. */
struct TempoFrom
{
    juce::int64 sample;
    double bpm;
};

/** What Debian's Ardour 7.3 reports through the framework's VST3 client for a block while it
    cycles over 2-8 s in 4/4 (1,024-sample buffers), as logged: the time exact, the quarters
    rounded to Ardour's 1/1920 quarter (up to 6 samples off at 120 bpm and 48 kHz), the
    last bar start one bar ahead, the loop points with the looping flag. The tempo is 120
    bpm, then each of the changes from its song sample on; the loop's points in quarters lie
    where the tempi put them. */
PositionInfo ardourLoopPosition (juce::int64 songSample, double sampleRate, const std::vector<TempoFrom>& changes)
{
    constexpr double ticksPerQuarter = 1920.0;
    const auto quartersAt = [&] (juce::int64 sample)
    {
        auto quarters = 0.0, bpm = 120.0;
        juce::int64 from = 0;

        for (const auto& change : changes)
        {
            if (change.sample > sample)
                break;

            quarters += (double) (change.sample - from) * bpm / 60.0 / sampleRate;
            from = change.sample;
            bpm = change.bpm;
        }

        return std::pair { quarters + (double) (sample - from) * bpm / 60.0 / sampleRate, bpm };
    };

    const auto [quarters, bpm] = quartersAt (songSample);
    PositionInfo position;
    position.setIsPlaying (true);
    position.setTimeInSeconds ((double) songSample / sampleRate);
    position.setTimeInSamples (songSample);
    position.setBpm (bpm);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    position.setPpqPosition (std::round (quarters * ticksPerQuarter) / ticksPerQuarter);
    position.setPpqPositionOfLastBarStart ((std::floor (quarters / 4.0) + 1.0) * 4.0);
    position.setIsLooping (true);
    position.setLoopPoints (juce::AudioPlayHead::LoopPoints { quartersAt (std::llround (2.0 * sampleRate)).first,
                                                              quartersAt (std::llround (8.0 * sampleRate)).first });
    return position;
}

// Ardour's quarters are rounded to its tick: the loop's end read from them alone falls up to
// 6 samples off at 48 kHz, cutting real audio or keeping the loop's start. The take ends
// exactly at the loop's end, whether Ardour splits the block there (as it did headless) or
// wraps inside it (as in the take that kept 5 samples from 2 s), also where the loop's end
// lies in the capture's first block. A tempo change inside the block that wraps moves the
// loop's end from where the block's own tempo puts it; one elsewhere inside the loop leaves
// the loop's start at another tempo than its end.
TEST_F (NonAraRendererTest, ArdoursLoopEndCutsAtItsSample)
{
    constexpr int hostBlock = 1024;
    constexpr double highRate = 96000.0;
    const auto at = [] (double seconds, double sampleRate) { return (juce::int64) std::llround (seconds * sampleRate); };

    struct Case
    {
        const char* what;
        juce::int64 from; // the song sample of the capture's first block
        bool splitsAtTheLoopsEnd;
        std::vector<TempoFrom> tempoChanges {};
        double sampleRate = rate;
        int blocksAfterWrap = 100; // before Stop Capture
    };

    const auto loopStart = at (2.0, rate), loopEnd = at (8.0, rate);

    const Case cases[] {
        { "split at the loop's end: 256 samples, then 768 from 2 s", loopStart, true },
        { "wrapped inside a block, 1,008 samples after its start", loopStart - 1776, false },
        { "wrapped inside a block, and Stop Capture after the next one", loopStart - 1776, false, {}, rate, 1 },
        { "wrapped inside a block, which goes from 120 to 240 bpm 5 ms before the loop's end", loopStart - 1776, false, { { loopEnd - 240, 240.0 } } },
        { "wrapped inside a block, which goes from 120 to 60 bpm 5 ms before the loop's end", loopStart - 1776, false, { { loopEnd - 240, 60.0 } } },
        { "the loop's end 3 samples into the capture's first block", loopEnd - 3, false },
        { "the loop's end 1,021 samples into the capture's first block", loopEnd - 1021, false },
        { "120 to 100 bpm at 5 s, inside the loop, at 96 kHz", at (2.0, highRate) - 3552, false, { { at (5.0, highRate), 100.0 } }, highRate },
        { "120 to 60 bpm at 5 s, inside the loop, at 96 kHz", at (2.0, highRate) - 3552, false, { { at (5.0, highRate), 60.0 } }, highRate },
        { "60 to 120 bpm at 5 s, inside the loop, at 96 kHz", at (2.0, highRate) - 3552, false, { { 0, 60.0 }, { at (5.0, highRate), 120.0 } }, highRate },
        { "120, 100 from 3 s and 120 again from 5 s, at 96 kHz", at (2.0, highRate) - 3552, false, { { at (3.0, highRate), 100.0 }, { at (5.0, highRate), 120.0 } }, highRate },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testsupport::LogCapture log;
        renderer.prepareToPlay (c.sampleRate, hostBlock, 2);
        renderer.startCapture (folder.getChildFile ("ardour-loop.wav").getNonexistentSibling());
        const auto start = at (2.0, c.sampleRate), end = at (8.0, c.sampleRate);
        auto position = c.from;

        // The host plays on over the loop's start for a while after it wrapped.
        for (int blocksAfterWrap = -1; blocksAfterWrap < c.blocksAfterWrap;)
        {
            const auto toLoopEnd = end - position;
            const auto length = c.splitsAtTheLoopsEnd && toLoopEnd > 0 && toLoopEnd < hostBlock ? (int) toLoopEnd : hostBlock;
            juce::AudioBuffer<float> block (2, length);

            for (int i = 0; i < length; ++i)
            {
                const auto heard = position + i < end ? position + i : position + i - (end - start);

                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, signalSample (ch, heard));
            }

            playHead.position = ardourLoopPosition (position, c.sampleRate, c.tempoChanges);
            playHeadState.update (*playHead.position, false);
            renderer.process (block, &playHead, playHeadState);
            position += length;

            if (blocksAfterWrap >= 0)
                ++blocksAfterWrap;

            if (position >= end)
            {
                position -= end - start;
                blocksAfterWrap = std::max (blocksAfterWrap, 0);
            }
        }

        const auto result = renderer.stopCapture();
        const auto audio = readWav (juce::File (result.filePath)).audio;
        EXPECT_EQ (audio.getNumSamples(), end - c.from) << "no sample after the loop's end, none lost before it";
        EXPECT_EQ (firstMismatch (audio, 0, audio.getNumSamples(), c.from), audio.getNumSamples());
        EXPECT_NEAR (result.startSeconds, (double) c.from / c.sampleRate, 1.0e-9);
        EXPECT_EQ (log.linesStartingWith ("Capture took no more audio").size(), 1);
    }
}

// The host changes its sample rate while the capture waits at a stop and resumes in place:
// the file keeps the rate it began with and only what came before; the change is logged
// and reported as the pass's end, which the editor's overlay shows.
TEST_F (NonAraRendererTest, ASampleRateChangeEndsThePass)
{
    testsupport::LogCapture log;
    renderer.prepareToPlay (rate, blockSize, 2);
    const auto file = folder.getChildFile ("rates.wav");
    renderer.startCapture (file);

    const Transport transport;
    auto signal = play (transport, 0.0, 2.0, 0);
    playBlock (transport.at (2.0, false), signal);

    constexpr double otherRate = 44100.0;
    constexpr int otherBlock = 441;
    renderer.prepareToPlay (otherRate, otherBlock, 2);

    for (int b = 0; b < 100; ++b)
        playBlock (transport.at (2.0 + b * otherBlock / otherRate), signal + b * otherBlock, otherBlock);

    EXPECT_TRUE (renderer.reportHostJump().has_value());
    const auto result = renderer.stopCapture();
    const auto wav = readWav (file);
    EXPECT_EQ (wav.sampleRate, rate);
    ASSERT_EQ (wav.audio.getNumSamples(), songSample (2.0));
    EXPECT_EQ (firstMismatch (wav.audio, 0, wav.audio.getNumSamples(), 0), wav.audio.getNumSamples());
    EXPECT_DOUBLE_EQ (result.lengthSeconds, 2.0);

    const auto logged = log.linesStartingWith ("Capture took no more audio");
    ASSERT_EQ (logged.size(), 1);
    EXPECT_TRUE (logged[0].contains ("Capture took no more audio: the host's sample rate changed from 48000 Hz to "
                                     "44100 Hz; Stop Capture keeps what came before"))
        << logged[0];
}

// A block whose host time is not a finite number, or that gives no time, follows on where
// the last one ended, also right after a stop: the take stays whole, no jump is seen, and
// such a block takes no transport record. Nothing is placed at a time the host never gave:
// in a capture's first block it lies just before the first block with a time, or, where
// it would lie before the song's start, is left out with a log line; a host stop keeps it.
TEST_F (NonAraRendererTest, ABlockWithoutAFiniteTimeFollowsOn)
{
    renderer.prepareToPlay (rate, blockSize, 2);
    const std::optional<double> nan = std::numeric_limits<double>::quiet_NaN(), noTime;

    struct Case
    {
        const char* what;
        std::optional<double> bad; // the block's time: not finite, or none given
        int badBlock;
        double from = 0.0;      // where the host plays from
        bool stopsBefore = false;
        double clipStart = 0.0;
        int leftOutBlocks = 0;  // at the capture's start
        std::optional<double> resumesAt {}; // the host stops after the bad block and plays on from here
    };

    const Case cases[] {
        { "NaN", nan, 85 },
        { "infinity", std::numeric_limits<double>::infinity(), 85 },
        { "NaN at a bar's start", nan, 200 },
        { "NaN right after a stop", nan, 150, 0.0, true },
        { "NaN in the first block of a capture from 10 s", nan, 0, 10.0, false, 10.0 },
        { "no time in the first block of a capture from 10 s", noTime, 0, 10.0, false, 10.0 },
        { "NaN in the first block, which lies before the song's start", nan, 0, -0.005, false, 0.005, 1 },
        { "NaN in the first block of a capture from 0 s: it fits exactly before the next", nan, 0, 0.0, false, 0.0 },
        { "NaN in the first block, a stop and a resume at 1 ms: kept at the stop, so not left out", nan, 0, 0.0, false, 0.0, 0, 0.001 },
    };

    const Transport transport;
    constexpr int blocks = 300;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testsupport::LogCapture log;
        renderer.startCapture (folder.getChildFile ("time.wav").getNonexistentSibling());
        juce::int64 signal = 0;

        for (int b = 0; b < blocks; ++b)
        {
            const auto resumed = c.resumesAt.has_value() && b > c.badBlock;
            const auto t = resumed ? *c.resumesAt + (b - c.badBlock - 1) * blockSeconds : c.from + b * blockSeconds;

            if ((c.stopsBefore && b == c.badBlock) || (resumed && b == c.badBlock + 1))
                playBlock (transport.at (t, false), signal);

            auto position = transport.at (t);

            if (b == c.badBlock)
                position.setTimeInSeconds (c.bad.has_value() ? juce::Optional<double> (*c.bad) : juce::Optional<double>());

            playBlock (position, signal);
            signal += blockSize;
        }

        EXPECT_FALSE (renderer.reportHostJump().has_value());
        const auto result = renderer.stopCapture();
        const auto frames = (blocks - c.leftOutBlocks) * blockSize;
        EXPECT_NEAR (result.startSeconds, c.clipStart, 1.0e-9);
        EXPECT_DOUBLE_EQ (result.lengthSeconds, frames / rate);
        const auto audio = readWav (juce::File (result.filePath)).audio;
        EXPECT_EQ (audio.getNumSamples(), frames);
        const auto kept = std::min (audio.getNumSamples(), frames);
        EXPECT_EQ (firstMismatch (audio, 0, kept, c.leftOutBlocks * blockSize), kept);
        EXPECT_TRUE (log.linesStartingWith ("Capture took no more audio").isEmpty());
        EXPECT_EQ (log.linesStartingWith ("Capture left out").size(), c.leftOutBlocks > 0 ? 1 : 0);

        const auto& snapshots = renderer.getTransportSnapshots();
        ASSERT_FALSE (snapshots.empty());

        for (size_t i = 0; i < snapshots.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (snapshots[i].timeSeconds)) << "the record of the block without a time";
            EXPECT_TRUE (i == 0 || snapshots[i].timeSeconds > snapshots[i - 1].timeSeconds);
        }
    }
}

// Starting while the host already plays takes the start from the next block; a host that
// gives no time in seconds is placed by the captured sample count; one that gives no
// position at all yields no snapshots, but its audio is still written.
TEST_F (NonAraRendererTest, SnapshotTimesWithoutTheHostsSeconds)
{
    renderer.prepareToPlay (rate, blockSize, 2);
    play (Transport(), 0.0, 0.1, 0);
    renderer.startCapture (folder.getChildFile ("no-seconds.wav"));

    PositionInfo noSeconds;
    noSeconds.setIsPlaying (true);
    noSeconds.setPpqPositionOfLastBarStart (0.0);
    playBlock (noSeconds, 0);
    noSeconds.setPpqPositionOfLastBarStart (4.0);
    playBlock (noSeconds, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    playHead.position = {};
    PositionInfo playing;
    playing.setIsPlaying (true);
    playHeadState.update (playing, false);
    renderer.process (block, nullptr, playHeadState);

    const auto result = renderer.stopCapture();
    EXPECT_DOUBLE_EQ (result.startSeconds, 0.0); // the play-head state's position: none given
    EXPECT_DOUBLE_EQ (result.lengthSeconds, 3.0 * blockSeconds);

    const auto& snapshots = renderer.getTransportSnapshots();
    ASSERT_EQ (snapshots.size(), 2u);
    EXPECT_DOUBLE_EQ (snapshots[0].timeSeconds, 0.0);
    EXPECT_DOUBLE_EQ (snapshots[1].timeSeconds, blockSeconds);
    EXPECT_EQ (snapshots[1].barNumber, 2);
    EXPECT_EQ (snapshots[1].numerator, 4);
}

TEST_F (NonAraRendererTest, StartAfterPlayingTakesTheNextBlocksPosition)
{
    renderer.prepareToPlay (rate, blockSize, 2);
    play (Transport(), 0.0, 0.5, 0);
    renderer.startCapture (folder.getChildFile ("later.wav"));
    play (Transport(), 0.5, 0.5, 0);

    EXPECT_DOUBLE_EQ (renderer.stopCapture().startSeconds, 0.5);
}

// A host in pre-roll reports positions before 0: the file holds only what the host played
// from 0 on, so the clip starts at 0 and never below it (a negative start is what a failed
// capture reports); a capture that saw nothing but pre-roll holds no clip.
TEST_F (NonAraRendererTest, APreRollCaptureHoldsTheSongFromZero)
{
    renderer.prepareToPlay (rate, blockSize, 2);

    for (const auto until : { 0.5, -0.1 })
    {
        SCOPED_TRACE (until);
        renderer.startCapture (folder.getChildFile ("pre-roll.wav").getNonexistentSibling());
        const auto played = play (Transport(), -0.3, until + 0.3, 0);
        const auto preRoll = (juce::int64) std::llround (0.3 * rate);

        const auto result = renderer.stopCapture();
        EXPECT_EQ (result.holdsClip(), until > 0.0);

        if (! result.holdsClip())
            continue;

        EXPECT_NEAR (result.startSeconds, 0.0, 1.0e-12);
        EXPECT_DOUBLE_EQ (result.lengthSeconds, (double) (played - preRoll) / rate);

        const auto wav = readWav (juce::File (result.filePath));
        ASSERT_EQ (wav.audio.getNumSamples(), played - preRoll);
        EXPECT_EQ (firstMismatch (wav.audio, 0, (int) (played - preRoll), preRoll), played - preRoll);
    }
}

// Ardour 7 through the framework's VST3 client starts with a pre-roll whose time the client
// reports as 0 while its quarters stay below 0 and right. The pre-roll lies before the song's
// start: the file begins with the song's sample 0 (a click), also where Ardour rounds the
// quarters to its tick, which places the pre-roll's last block up to half a tick late (2
// samples for the block it ends at the song's start), the clip at 0 s, the first
// snapshot at the pre-roll's start, and bar 1 of the learnt timeline at 0 s, where the
// playhead stands at the song's start. The notes' ticks are those the previous build wrote
// from its file, which began with the pre-roll, and its snapshots, timed 0 in the pre-roll.
TEST_F (NonAraRendererTest, ArdoursPreRollLiesBeforeTheSongsStart)
{
    for (const auto& run : ardourRuns)
    {
        SCOPED_TRACE (testing::Message() << run.bpm << " bpm, " << run.preRoll << " samples of pre-roll"
                                         << (run.roundsToTicks ? ", rounded to ticks" : "")
                                         << (run.endsABlockAtTheSongsStart ? ", a block ending at the song's start" : ""));
        const auto result = captureArdour (run, 3.0);
        ASSERT_TRUE (result.holdsClip());
        EXPECT_NEAR (result.startSeconds, 0.0, 1.0e-12);
        EXPECT_NEAR (result.lengthSeconds, 3.0, 1.0e-12);

        const auto audio = readWav (juce::File (result.filePath)).audio;
        EXPECT_EQ (audio.getNumSamples(), (int) (3.0 * rate));
        ASSERT_GT (audio.getNumSamples(), 0);
        EXPECT_GT (audio.getSample (0, 0), 0.5f) << "the file begins with the click";
        EXPECT_EQ (audio.getMagnitude (0, 1, audio.getNumSamples() - 1), 0.0f);

        const auto& snapshots = renderer.getTransportSnapshots();
        ASSERT_FALSE (snapshots.empty());
        EXPECT_NEAR (snapshots.front().timeSeconds, -run.preRollSeconds, 0.5 / 1920.0 * 60.0 / run.bpm)
            << "within half of Ardour's tick";

        SongModelNonAra song;
        song.addTransportSnapshots (snapshots);
        std::vector<BeatMarker> bars;
        song.getBeatMarkers (0.001, 0.002, true, false, bars);
        ASSERT_EQ (bars.size(), 1u);
        EXPECT_EQ (bars[0].barIndex, 1);
        EXPECT_NEAR (bars[0].time, 0.0, 1.0e-9);
        EXPECT_NEAR (song.secondsToQuarters (0.0), 0.0, 1.0e-9);

        auto previousSnapshots = snapshots;

        for (auto& snapshot : previousSnapshots)
            snapshot.timeSeconds = std::max (0.0, snapshot.timeSeconds);

        SongModelNonAra previousSong;
        previousSong.addTransportSnapshots (previousSnapshots);
        const std::vector<double> notes { 0.010, 0.5, 1.25, 2.0 };
        std::vector<double> previousNotes;

        for (const auto t : notes)
            previousNotes.push_back (t + (double) run.preRoll / rate);

        const auto ticks = exportNotes (song, notes).first;
        EXPECT_EQ (ticks.size(), notes.size());

        // That build never saw a block end at the song's start.
        if (! run.endsABlockAtTheSongsStart)
        {
            EXPECT_EQ (ticks, exportNotes (previousSong, previousNotes).first);
        }
    }
}

// Notes played back from Ardour's pre-roll sound at their host times, also one that lies
// within the pre-roll's length after the song's start: the sampler is placed by the same
// host time as the capture.
TEST_F (NonAraRendererTest, ArdoursPreRollPlaysNotesAtTheirHostTimes)
{
    const std::vector<double> noteTimes { 0.010, 1.0, 2.0 };
    renderer.setGroupName ("T");
    model.storeNoteLayer ({ "take.wav", "T", 1, 0 },
                          makeResult ({ { 0.010f, 0.06f, 60 }, { 1.0f, 1.05f, 64 }, { 2.0f, 2.05f, 67 } }));
    model.updateRegion ("T", "take.wav", 0.0, 100.0, 0.0, 100.0);
    model.setPlayAudio (0, false);
    model.setPlayMidi (0, true);
    renderer.getMidiRenderer().syncGroupSettings ("T");

    for (const auto& run : ardourRuns)
    {
        SCOPED_TRACE (run.bpm);
        renderer.prepareToPlay (rate, 1024, 2);
        const auto out = playArdour (run, 2.5, false);
        int from = 0;

        for (const auto t : noteTimes)
        {
            auto onset = from;

            while (onset < out.getNumSamples() && out.getSample (0, onset) == 0.0f)
                ++onset;

            const auto hostTime = (double) (onset - run.preRoll) / rate;
            EXPECT_NEAR (hostTime, t, 0.001) << t;
            from = onset + (int) (0.5 * rate);
        }
    }
}

// A second capture from the song's start replaces the first one's timeline over its span,
// and its count-in the first one's, however long either was: after 120 bpm then 100 bpm no
// record of 120 bpm remains, the file has one tempo, 100, and the notes of both clips keep
// their seconds at 100 bpm. Captured twice at one tempo, with pre-rolls of 37 and 16 ms, the
// first clip's notes keep their ticks.
TEST_F (NonAraRendererTest, ASecondCaptureReplacesTheTimelineOverItsSpan)
{
    const std::vector<double> notes { 0.010, 0.75, 2.5, 5.9 };

    struct Case
    {
        const char* what;
        ArdourRun first, second;
        std::vector<int> tempos; // microseconds per quarter
    };

    const Case cases[] {
        { "120 then 100 bpm", ardourRuns[0], ardourRuns[1], { 600000 } },
        { "120 then 100 bpm, a count-in just shorter", ardourRuns[0], { 100.0, 1771, 1771.0 / rate }, { 600000 } },
        { "120 then 100 bpm, from the song's start", ardourRuns[0], { 100.0, 0, 0.0 }, { 600000 } },
        { "120 bpm twice", ardourRuns[0], { 120.0, 768, 0.016 }, { 500000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SongModelNonAra song;

        ASSERT_TRUE (captureArdour (c.first, 6.0).holdsClip());
        song.addTransportSnapshots (renderer.getTransportSnapshots(), renderer.getCaptureSpan());
        const auto firstTicks = exportNotes (song, notes).first;

        ASSERT_TRUE (captureArdour (c.second, 6.0).holdsClip());
        EXPECT_NEAR (renderer.getCaptureSpan().getStart(), -c.second.preRollSeconds, 1.0e-9);
        EXPECT_NEAR (renderer.getCaptureSpan().getEnd(), 6.0, 1.0e-9);
        song.addTransportSnapshots (renderer.getTransportSnapshots(), renderer.getCaptureSpan());

        for (const auto& record : song.getSnapshots())
            EXPECT_EQ (record.bpm, c.second.bpm) << "a record of the first capture remains at " << record.timeSeconds;

        const auto [ticks, tempos] = exportNotes (song, notes);
        EXPECT_EQ (tempos, c.tempos);
        ASSERT_EQ (ticks.size(), notes.size());

        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_NEAR ((double) ticks[i] / 960.0 * 60.0 / c.second.bpm, notes[i], 0.001) << notes[i];

        if (c.first.bpm == c.second.bpm)
        {
            EXPECT_EQ (ticks, firstTicks);
        }
    }
}

// A stop that comes while a block is still asking the host for its position, which places
// the block in the pass, ends the capture before that block: the file and the transport
// records agree, holding neither its audio nor its record.
TEST_F (NonAraRendererTest, AStopWhileABlockAsksForItsPositionKeepsFileAndRecordsAlike)
{
    /** Holds the audio thread inside getPosition until the test lets it go. */
    class GatedPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            entered.signal();
            go.wait (-1);
            return position;
        }

        PositionInfo position;
        juce::WaitableEvent entered, go;
    };

    renderer.prepareToPlay (rate, blockSize, 2);
    renderer.startCapture (folder.getChildFile ("last-block.wav"));
    const auto played = play (Transport(), 0.0, 0.1, 0);

    GatedPlayHead gated;
    gated.position = Transport { 90.0 }.at (0.1); // a tempo change: a record of its own
    playHeadState.update (gated.position, false);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        renderer.process (block, &gated, playHeadState);
    });

    gated.entered.wait (-1);
    std::thread host ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        gated.go.signal();
    });

    const auto result = renderer.stopCapture();
    audio.join();
    host.join();

    EXPECT_DOUBLE_EQ (result.lengthSeconds, (double) played / rate);
    const auto& snapshots = renderer.getTransportSnapshots();
    ASSERT_EQ (snapshots.size(), 1u);
    EXPECT_DOUBLE_EQ (snapshots.back().bpm, 120.0);
}

// A capture whose file cannot be written stays flagged (the view shows it running) but
// records nothing: the track keeps playing, the reason is logged once, and the result is
// no clip. Stopping again, or without a start, also gives no clip.
TEST_F (NonAraRendererTest, FailedCaptureGivesNoClip)
{
    renderer.setGroupName ("T");
    renderer.getMidiRenderer().syncGroupSettings ("T");
    model.setAudioPlayVol (0, 0.5f);
    renderer.prepareToPlay (rate, blockSize, 2);

    testsupport::CerrCapture log;
    renderer.startCapture (folder.getChildFile ("missing").getChildFile ("x.wav"));
    EXPECT_TRUE (renderer.isCapturing());
    EXPECT_EQ (log.countLinesStartingWith ("ERROR"), 1);

    const auto out = playBlock (Transport().at (1.0), 0);
    EXPECT_FLOAT_EQ (out.getSample (0, 7), 0.5f * signalSample (0, 7)); // rendered, not captured

    const auto result = renderer.stopCapture();
    EXPECT_EQ (result.filePath, juce::String());
    EXPECT_EQ (result.startSeconds, -1.0);
    EXPECT_EQ (result.lengthSeconds, 0.0);

    for (const auto& again : { renderer.stopCapture(), ZernoNonAraPlaybackRenderer (&pianos.factory, model, keyboard).stopCapture() })
    {
        EXPECT_EQ (again.filePath, juce::String());
        EXPECT_EQ (again.startSeconds, -1.0);
    }
}

// A second start while recording changes nothing: same file, same start, same snapshots.
TEST_F (NonAraRendererTest, SecondStartWhileRecordingIsIgnored)
{
    renderer.prepareToPlay (rate, blockSize, 2);
    const auto file = folder.getChildFile ("first.wav");
    renderer.startCapture (file);
    auto signal = play (Transport(), 1.0, 0.5, 0);

    renderer.startCapture (folder.getChildFile ("second.wav"));
    signal += play (Transport(), 1.5, 0.5, signal);

    const auto result = renderer.stopCapture();
    EXPECT_EQ (result.filePath, file.getFullPathName());
    EXPECT_DOUBLE_EQ (result.startSeconds, 1.0);
    EXPECT_DOUBLE_EQ (result.lengthSeconds, 1.0);
    EXPECT_FALSE (folder.getChildFile ("second.wav").exists());
    EXPECT_EQ (renderer.getTransportSnapshots().size(), 1u);
}

// Keys held on the on-screen keyboard sound in every block, playing or not, on every
// channel the renderer was prepared for, also in a block longer than prepared.
TEST_F (NonAraRendererTest, KeyboardNotesAreAddedToEveryBlock)
{
    renderer.prepareToPlay (rate, blockSize, 2);
    keyboard.noteOn (1, 69, 1.0f);

    juce::AudioBuffer<float> stopped (2, 4 * blockSize);
    stopped.clear();
    juce::AudioBuffer<float> longBlock (3, 3 * blockSize + 17); // more channels and samples than prepared
    longBlock.clear();

    PositionInfo notPlaying;
    playHeadState.update (notPlaying, false);

    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> block (stopped.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        renderer.process (block, nullptr, playHeadState);
    }

    renderer.process (longBlock, nullptr, playHeadState);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (AudioProbe::rms (stopped, c, blockSize, 3 * blockSize), 0.005);
        EXPECT_GT (AudioProbe::rms (longBlock, c, 3 * blockSize, 17), 0.0);
    }

    EXPECT_EQ (longBlock.getMagnitude (2, 0, longBlock.getNumSamples()), 0.0f);
}

// The audio path while capturing, the transport moving and a key of the on-screen keyboard
// sounding, neither allocates nor frees.
TEST_F (NonAraRendererTest, CapturingAllocatesNothing)
{
    renderer.setGroupName ("T");
    renderer.getMidiRenderer().syncGroupSettings ("T");
    renderer.prepareToPlay (rate, blockSize, 2);
    const auto file = folder.getChildFile ("counted.wav");
    renderer.startCapture (file);
    keyboard.noteOn (1, 60, 0.8f);

    constexpr int blocks = 500;
    const Transport transport { 133.0, 3, 4, 0.0, 0.0 };
    juce::AudioBuffer<float> block (2, blockSize);
    int allocations = -1, frees = -1;
    playHeadState.update (std::optional<PositionInfo> (transport.at (0.0)), false); // the host starts: posted once
    {
        support::AllocationCounter counter;

        for (int b = 0; b < blocks; ++b)
        {
            const auto position = transport.at (b * blockSeconds);
            playHead.position = position;
            playHeadState.update (std::optional<PositionInfo> (position), false);
            block.clear();
            renderer.process (block, &playHead, playHeadState);
        }

        counter.stop();
        allocations = counter.getAllocations();
        frees = counter.getFrees();
    }

    keyboard.noteOff (1, 60, 0.0f);
    const auto result = renderer.stopCapture();
    EXPECT_EQ (result.filePath, file.getFullPathName());
    EXPECT_DOUBLE_EQ (result.lengthSeconds, blocks * blockSeconds);
    EXPECT_EQ (renderer.getTransportSnapshots().size(), 4u); // the first block, bars at 1.35, 2.71, 4.06 s
    EXPECT_GT (block.getRMSLevel (0, 0, blockSize), 0.001f);   // the key sounded

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (frees, 0);
}

// Destroying the renderer in the middle of a capture closes a complete file.
TEST_F (NonAraRendererTest, DestructionEndsACapture)
{
    const auto file = folder.getChildFile ("destroyed.wav");
    {
        ZernoNonAraPlaybackRenderer other (&pianos.factory, model, keyboard);
        other.prepareToPlay (rate, blockSize, 1);
        other.startCapture (file);
        juce::AudioBuffer<float> block (1, blockSize);
        block.clear();
        playHeadState.update (Transport().at (0.0), false);

        for (int b = 0; b < 10; ++b)
            other.process (block, &playHead, playHeadState);
    }

    EXPECT_EQ (readWav (file).audio.getNumSamples(), 10 * blockSize);
}

// The track this renderer plays follows its group's settings and layers; other groups
// change nothing.
TEST_F (NonAraRendererTest, FollowsOnlyItsOwnGroup)
{
    model.addGroup ("U", "U", 0);
    renderer.setGroupName ("T");
    renderer.prepareToPlay (rate, blockSize, 2);

    model.setPlayMidi (1, true);
    EXPECT_FALSE (renderer.getMidiRenderer().isPlayingMidi());

    model.setPlayMidi (0, true);
    EXPECT_TRUE (renderer.getMidiRenderer().isPlayingMidi());

    model.updateRegion ("U", "clip-u.wav", 0.0, 10.0, 0.0, 10.0);
    model.updateRegion ("T", "clip-t.wav", 0.0, 10.0, 0.0, 10.0);
    EXPECT_EQ (renderer.getMidiRenderer().getPlayer().getTrack ("U|clip-u.wav"), nullptr);
    EXPECT_NE (renderer.getMidiRenderer().getPlayer().getTrack ("T|clip-t.wav"), nullptr);
}
} // namespace nonararenderertest
