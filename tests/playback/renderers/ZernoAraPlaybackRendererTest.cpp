#include "playback/renderers/ZernoAraPlaybackRenderer.h"

#include "support/AudioProbe.h"
#include "support/LogCapture.h"
#include "support/TestAudio.h"
#include "support/analysis/NoteListFixtures.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

using namespace testara;

namespace
{
/** One track "Tones" played by a bound renderer, its regions over sine sources. */
struct ToneDocument
{
    ara::ARAPlaybackRegion* addRegion (double frequency, double sourceRate, double start, double duration)
    {
        return addRegionOf (host.addAudioSource (testsupport::sineAudio (frequency, sourceRate, (int) (sourceRate * 4.0)), sourceRate),
                            start, duration);
    }

    ara::ARAPlaybackRegion* addRegionOf (ara::ARAAudioSource* source, double start, double duration)
    {
        host.enableSamplesAccess (source, true);
        auto* region = host.addPlaybackRegion (host.addAudioModification (source), track, start, duration);
        host.addToPlaybackRenderer (instance, region);
        return region;
    }

    /** Renders blocks from a song position into one buffer. */
    juce::AudioBuffer<float> render (juce::int64 from, int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> out (2, blocks * blockSize), block (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            host.process (instance, block, playingAt (from + b * blockSize));

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        return out;
    }

    /** Plays from a position until each tone is heard there. A realtime chain reads through
        a buffer that a background thread fills from the region's start, and on a loaded
        machine the first reads may come before it: once heard, the stretch stays buffered
        for the blocks a test compares. */
    void waitUntilHeard (juce::int64 position, std::initializer_list<double> frequencies)
    {
        const auto heard = [&]
        {
            const auto out = render (position, 4);
            return std::all_of (frequencies.begin(), frequencies.end(), [&out] (double frequency)
            {
                return AudioProbe::toneMagnitude (out.getReadPointer (0), out.getNumSamples(), frequency, 48000.0) > 0.1;
            });
        };

        for (const auto giveUp = juce::Time::getMillisecondCounter() + 30000; ! heard(); juce::Thread::sleep (5))
            ASSERT_LT (juce::Time::getMillisecondCounter(), giveUp) << "the source was never buffered";
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ara::ARARegionSequence* track = (host.addMusicalContext(), host.addRegionSequence ("Tones"));
    Instance instance;
    bool bound = host.bind (instance, ara::PlugInInstanceRole::playbackRenderer);
};

double magnitudeAt (const juce::AudioBuffer<float>& audio, int from, int count, double frequency, double rate = 48000.0)
{
    return AudioProbe::toneMagnitude (audio.getReadPointer (0, from), count, frequency, rate);
}
} // namespace

TEST (ZernoAraPlaybackRenderer, RegionsPlayAtTheirPlaceAndPitchMixedWhenTheyOverlap)
{
    ToneDocument doc;
    // A 44.1 kHz source in a 48 kHz host, starting in the middle of a block; a 16 kHz
    // source overlapping it from 0.5 s.
    doc.addRegion (441.0, 44100.0, 0.1 + 100.0 / 48000.0, 1.0);
    doc.addRegion (1000.0, 16000.0, 0.5, 1.0);
    // Rendered offline: the stretch reaches past what a realtime chain buffers at first,
    // and on a loaded machine a realtime read there may come before the buffer is filled.
    doc.host.prepare (doc.instance, 48000.0, 512, 2, true);

    const auto out = doc.render (0, 150);
    const auto regionStart = 4800 + 100;
    EXPECT_EQ (AudioProbe::peak (out, 0, 0, regionStart), 0.0f) << "silent before the region";
    EXPECT_GT (AudioProbe::peak (out, 0, regionStart, 64), 0.01f);

    // Right pitch and speed (ratio 0.91875), on both channels (a mono source plays centred).
    EXPECT_GT (magnitudeAt (out, 10000, 4800, 441.0), 0.2);
    EXPECT_LT (magnitudeAt (out, 10000, 4800, 480.0), 0.02);
    EXPECT_EQ (AudioProbe::rms (out, 0, 10000, 4800), AudioProbe::rms (out, 1, 10000, 4800));

    // Both tones where the regions overlap, only the second after the first ended at 1.1 s.
    EXPECT_GT (magnitudeAt (out, 30000, 4800, 441.0), 0.2);
    EXPECT_GT (magnitudeAt (out, 30000, 4800, 1000.0), 0.2);
    EXPECT_LT (magnitudeAt (out, 55000, 4800, 441.0), 0.02);
    EXPECT_GT (magnitudeAt (out, 55000, 4800, 1000.0), 0.2);

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, ASourceWithoutAUsableSampleRatePlaysSilenceBesideARegionThatPlays)
{
    struct Case
    {
        const char* name;
        double rate;
        bool setAfterPrepare;   // the chain was made at a good rate, then the host changed it
        int blockSize = 512;
    };

    const Case cases[] = {
        { "0", 0.0, false },
        { "below 1", 0.5, false },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), false },
        { "infinite", std::numeric_limits<double>::infinity(), false },
        { "0 after the chain was made", 0.0, true },
        // Finite, but beyond what the resampler takes, and at the last ones beyond any
        // integer count of samples.
        { "1e10", 1.0e10, false },
        { "1e12", 1.0e12, false },
        { "1e20", 1.0e20, false },
        { "1e300", 1.0e300, false },
        // Taken by the resampler, but a long block's input would be hundreds of megabytes,
        // gigabytes, or beyond an int.
        { "1e8 in long blocks", 1.0e8, false, 32768 },
        { "3e9 in long blocks", 3.0e9, false, 32768 },
        { "4e9 in long blocks", 4.0e9, false, 32768 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToneDocument doc;
        testsupport::LogCapture log;    // after the document, whose own log it replaces
        doc.addRegion (1000.0, 48000.0, 0.0, 1.0);
        auto* source = doc.host.addAudioSource (testsupport::sineAudio (441.0, 48000.0, 4 * 48000), c.setAfterPrepare ? 48000.0 : c.rate);
        doc.addRegionOf (source, 0.0, 1.0);

        // Rendered offline, so a chain whose reader lost its source reads silence at once.
        doc.host.prepare (doc.instance, 48000.0, c.blockSize, 2, true);

        if (c.setAfterPrepare)
            doc.host.updateAudioSource (source, [&] (ara::ARAAudioSourceProperties& p) { p.sampleRate = c.rate; });

        // Every block holds both regions.
        const auto out = doc.render (0, juce::jmax (1, 20 * 512 / c.blockSize), c.blockSize);
        EXPECT_GT (magnitudeAt (out, 0, 9600, 1000.0), 0.2);
        EXPECT_LT (magnitudeAt (out, 0, 9600, 441.0), 1.0e-3);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (channel, i)));

        // Prepared again, the source is not reported again.
        doc.host.release (doc.instance);
        doc.host.prepare (doc.instance, 48000.0, c.blockSize, 2, true);
        doc.host.release (doc.instance);
        EXPECT_EQ (log.linesStartingWith ("ERROR ARA audio source").size(), 1);
    }
}

TEST (ZernoAraPlaybackRenderer, AHighSampleRateInLongBlocksPlaysWhileItsInputIsModest)
{
    // A 768 kHz source at 44.1 kHz takes about 570,000 samples for a 32,768-sample block.
    ToneDocument doc;
    testsupport::LogCapture log;
    doc.addRegion (441.0, 768000.0, 0.0, 1.0);
    doc.host.prepare (doc.instance, 44100.0, 32768, 2, true);

    const auto out = doc.render (0, 1, 32768);
    EXPECT_GT (magnitudeAt (out, 4096, 16384, 441.0, 44100.0), 0.2);
    EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty());

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, SilenceWhileStoppedOrWhileTheHostEditsAndBlockZeroWithoutHostTime)
{
    ToneDocument doc;
    doc.addRegion (441.0, 48000.0, 0.0, 2.0);
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    auto& controller = doc.host.getSpecialisation<ZernoDocumentController>();

    juce::AudioBuffer<float> block (2, 512);
    const auto filledWithOnes = [&] { for (int c = 0; c < 2; ++c) juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, 512); };

    filledWithOnes();
    juce::AudioPlayHead::PositionInfo stopped;
    doc.host.process (doc.instance, block, stopped);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << "stopped";

    // The message thread holds the processing lock for an edit: the host's buffer must
    // not be played back as if it were the rendered audio.
    {
        juce::WaitableEvent editing, done;
        std::thread host ([&]
        {
            controller.getDocumentController()->beginEditing();
            editing.signal();
            done.wait();
            controller.getDocumentController()->endEditing();
        });
        editing.wait();
        filledWithOnes();
        EXPECT_TRUE (doc.host.process (doc.instance, block, playingAt (0)));
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << "while editing";
        done.signal();
        host.join();
    }

    doc.waitUntilHeard (0, { 441.0 });
    juce::AudioPlayHead::PositionInfo noTime;
    noTime.setIsPlaying (true);
    block.clear();
    doc.host.process (doc.instance, block, noTime);
    const auto fromZero = doc.render (0, 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (block.getSample (0, i), fromZero.getSample (0, i), 1.0e-6f) << i;

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, ANewHostRateRebuildsTheReadingChains)
{
    ToneDocument doc;
    doc.addRegion (441.0, 44100.0, 0.0, 3.0);

    // Prepared again at another rate, with or without a release between; offline, as a
    // second of realtime reads may outrun what the chain has buffered.
    for (const auto& [rate, releaseAfter] : { std::pair { 48000.0, false }, std::pair { 96000.0, true }, std::pair { 44100.0, false } })
    {
        doc.host.prepare (doc.instance, rate, 512, 2, true);
        const auto out = doc.render (0, (int) (rate / 512));
        EXPECT_GT (magnitudeAt (out, (int) rate / 2, 4096, 441.0, rate), 0.2) << rate;

        if (releaseAfter)
            doc.host.release (doc.instance);
    }

    doc.host.release (doc.instance);
}

namespace
{
/** The level of a pitch in the tenth of a second after a note's start in a rendering: the
    piano's notes fade within a few tenths of a second. */
double noteLevel (const juce::AudioBuffer<float>& audio, double noteStartSeconds, int pitch)
{
    return magnitudeAt (audio, (int) ((noteStartSeconds + 0.01) * 48000.0), 4800, AudioProbe::noteFrequency (pitch));
}

/** A track's notes alone: its audio muted, its notes played. */
void playNotesOnly (PitchModel& model, const juce::String& track)
{
    auto name = track;
    const auto index = model.findGroupIndex (name);
    model.setPlayAudio (index, false);
    model.setPlayMidi (index, true);
}

/** A region's analysis as the collector stores it, in the region's window. */
void storeNotes (ZernoDocumentController& controller, ara::ARAPlaybackRegion* region, const juce::String& track,
                 std::initializer_list<TestNote> notes)
{
    controller.storeRegionNoteLayer (controller.getRegionKey (region), track,
                                     makeResult (notes, region->getStartInPlaybackTime(), region->getStartInAudioModificationTime(),
                                                 region->getDurationInPlaybackTime()));
}

std::vector<juce::String> trackKeys (ZernoAraPlaybackRenderer& renderer)
{
    std::vector<juce::String> keys;

    for (const auto& [key, track] : renderer.getMidiRenderer().getPlayer().getTracks())
        keys.push_back (key);

    return keys;
}
} // namespace

TEST (ZernoAraPlaybackRenderer, ARenamedTrackPlaysItsNewAnalysisAndFallsSilentWhenItsRegionLeaves)
{
    ToneDocument doc;
    auto* region = doc.addRegion (441.0, 48000.0, 0.0, 4.0);
    auto& controller = doc.host.getSpecialisation<ZernoDocumentController>();
    playNotesOnly (controller.getPitchModel(), "Tones");
    storeNotes (controller, region, "Tones", { { 0.5f, 1.5f, 60 }, { 2.5f, 3.5f, 60 } });
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    EXPECT_GT (noteLevel (doc.render (0, 94), 0.5, 60), 0.005);

    // The host renames the track, and the renamed track is analysed anew.
    doc.host.updateRegionSequence (doc.track, [] (auto& p) { p.name = juce::String ("Keys"); });
    storeNotes (controller, region, "Keys", { { 2.5f, 3.5f, 67 } });
    const auto renamed = doc.render (96000, 94);
    EXPECT_GT (noteLevel (renamed, 0.5, 67), 0.005) << "the new analysis is played";
    EXPECT_LT (noteLevel (renamed, 0.5, 60), 0.001) << "the old notes are gone";

    // The region leaves the renderer: nothing of it sounds any more.
    doc.host.release (doc.instance);
    doc.host.removeFromPlaybackRenderer (doc.instance, region);
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    const auto left = doc.render (96000, 94);
    EXPECT_EQ (left.getMagnitude (0, 0, left.getNumSamples()), 0.0f);
    EXPECT_TRUE (trackKeys (*doc.instance.getPlaybackRenderer<ZernoAraPlaybackRenderer>()).empty());

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, ATrackRenamedOntoAnotherTracksNameGoesOnPlayingInTheJoinedTrack)
{
    ToneDocument doc;
    auto* tones = doc.addRegion (441.0, 48000.0, 0.0, 4.0);
    auto* other = doc.host.addRegionSequence ("Other");
    auto* otherSource = doc.host.addAudioSource (testsupport::sineAudio (1000.0, 48000.0, (int) (48000.0 * 4.0)), 48000.0);
    auto* otherRegion = doc.host.addPlaybackRegion (doc.host.addAudioModification (otherSource), other, 0.0, 4.0);
    auto& controller = doc.host.getSpecialisation<ZernoDocumentController>();
    auto& model = controller.getPitchModel();

    for (const auto* track : { "Tones", "Other" })
        playNotesOnly (model, track);

    storeNotes (controller, tones, "Tones", { { 0.5f, 1.5f, 60 } });
    storeNotes (controller, otherRegion, "Other", { { 0.5f, 1.5f, 67 } });
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    EXPECT_GT (noteLevel (doc.render (0, 94), 0.5, 60), 0.005);

    doc.host.updateRegionSequence (doc.track, [] (auto& p) { p.name = juce::String ("Other"); });
    EXPECT_EQ (model.getNumGroups(), 1);

    // After the edit the renderer plays its region's notes in the joined track; the
    // other sequence's region is not its own.
    auto& renderer = *doc.instance.getPlaybackRenderer<ZernoAraPlaybackRenderer>();
    EXPECT_EQ (trackKeys (renderer), std::vector<juce::String> { "Other|" + controller.getRegionKey (tones) });
    EXPECT_TRUE (renderer.getMidiRenderer().isPlayingMidi());
    const auto joined = doc.render (0, 94);
    EXPECT_GT (noteLevel (joined, 0.5, 60), 0.005);
    EXPECT_LT (noteLevel (joined, 0.5, 67), 0.001);

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, AFirstRegionMovedToAnotherSequenceMakesThatSequenceTheRenderersTrack)
{
    ToneDocument doc;
    auto* region = doc.addRegion (441.0, 48000.0, 0.0, 4.0);
    auto* other = doc.host.addRegionSequence ("Other");
    auto& controller = doc.host.getSpecialisation<ZernoDocumentController>();
    auto& model = controller.getPitchModel();
    juce::String otherName ("Other");
    model.setPlayAudio (model.findGroupIndex (otherName), false);
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    doc.waitUntilHeard (0, { 441.0 });
    EXPECT_GT (magnitudeAt (doc.render (0, 40), 4800, 4800, 441.0), 0.2);

    doc.host.updatePlaybackRegion (region, [other] (auto& p) { p.regionSequence = other; });
    auto& renderer = *doc.instance.getPlaybackRenderer<ZernoAraPlaybackRenderer>();
    EXPECT_TRUE (renderer.acceptsGroup ("Other"));
    EXPECT_FALSE (renderer.acceptsGroup ("Tones"));
    EXPECT_EQ (trackKeys (renderer), std::vector<juce::String> { "Other|" + controller.getRegionKey (region) });

    // The other track's settings apply: its audio is muted.
    const auto moved = doc.render (0, 40);
    EXPECT_EQ (moved.getMagnitude (0, 0, moved.getNumSamples()), 0.0f);

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, AfterARegionEndsInsideABlockOnlyWhatStillPlaysIsHeard)
{
    // The regions' ends fall inside blocks; the later region is mixed in through the scratch buffer.
    const double firstEnd = 0.3 + 37.0 / 48000.0;
    const double secondEnd = 0.6 + 11.0 / 48000.0;

    ToneDocument both;
    both.addRegion (441.0, 48000.0, 0.0, firstEnd);
    both.addRegion (1000.0, 48000.0, 0.1, secondEnd - 0.1);
    both.host.prepare (both.instance, 48000.0, 512, 2, true);
    const auto mixed = both.render (0, 70);

    ToneDocument secondAlone;
    secondAlone.addRegion (1000.0, 48000.0, 0.1, secondEnd - 0.1);
    secondAlone.host.prepare (secondAlone.instance, 48000.0, 512, 2, true);
    const auto alone = secondAlone.render (0, 70);

    const auto firstEndSample = (int) std::floor (firstEnd * 48000.0 + 0.5);
    const auto secondEndSample = (int) std::floor (secondEnd * 48000.0 + 0.5);
    EXPECT_GT (AudioProbe::peak (mixed, 0, firstEndSample - 64, 64), AudioProbe::peak (alone, 0, firstEndSample - 64, 64));

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = firstEndSample; i < secondEndSample; ++i)
            ASSERT_EQ (mixed.getSample (channel, i), alone.getSample (channel, i)) << "sample " << i;

        EXPECT_GT (AudioProbe::peak (mixed, channel, secondEndSample - 64, 64), 0.1f);
        EXPECT_EQ (AudioProbe::peak (mixed, channel, secondEndSample, mixed.getNumSamples() - secondEndSample), 0.0f);
    }

    both.host.release (both.instance);
    secondAlone.host.release (secondAlone.instance);
}

TEST (ZernoAraPlaybackRenderer, ARegionOfAnotherSequenceAddedLaterLeavesTheRendererWithItsOwnTracksMix)
{
    ToneDocument doc;
    doc.addRegion (441.0, 48000.0, 0.0, 2.0);
    auto* other = doc.host.addRegionSequence ("Other");
    auto& model = doc.host.getSpecialisation<ZernoDocumentController>().getPitchModel();
    juce::String otherName ("Other");
    model.setPlayAudio (model.findGroupIndex (otherName), false);

    auto* source = doc.host.addAudioSource (testsupport::sineAudio (1000.0, 48000.0, (int) (48000.0 * 4.0)), 48000.0);
    doc.host.enableSamplesAccess (source, true);
    doc.host.addToPlaybackRenderer (doc.instance, doc.host.addPlaybackRegion (doc.host.addAudioModification (source), other, 0.0, 2.0));
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    doc.waitUntilHeard (0, { 441.0, 1000.0 });

    // The renderer's track is the first region's: its audio plays, with the other region's.
    const auto out = doc.render (0, 40);
    EXPECT_GT (magnitudeAt (out, 4800, 4800, 441.0), 0.2);
    EXPECT_GT (magnitudeAt (out, 4800, 4800, 1000.0), 0.2);

    doc.host.release (doc.instance);
}
