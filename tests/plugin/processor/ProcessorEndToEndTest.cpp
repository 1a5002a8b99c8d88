// The processor driven as a host drives it: a playing transport, a capture started and
// stopped through the processor, the real "grand piano" analysis collected by the timer,
// the notes heard in the output, and the whole document through the host's project.

#include "plugin/processor/PluginProcessor.h"

#include "model/Identifiers.h"
#include "support/AudioProbe.h"
#include "support/MessageLoop.h"
#include "support/TransportPlayHead.h"
#include "support/PianoExample.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

namespace processorendtoendtest
{
using testsupport::readPianoExample;
using namespace testnonara;

constexpr int blockSize = 512;
const juce::String track ("Capture");

/** Plays the processor from the transport's position for the given seconds with silent
    input, and returns what it output (left channel). */
std::vector<float> playSilence (ZernoPluginProcessor& p, testsupport::TransportPlayHead& transport, double seconds)
{
    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int n = 0; n < (int) (seconds * transport.sampleRate / blockSize); ++n)
    {
        block.clear();
        p.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        transport.advance (blockSize);
    }

    return output;
}

float peakOf (const std::vector<float>& samples, double from, double to, double rate)
{
    float peak = 0.0f;

    for (auto i = (size_t) std::max (0.0, from * rate); i < std::min (samples.size(), (size_t) (to * rate)); ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

/** Checks that the output sounds at the first note's pitch while it plays, and is silent
    well after the last note. */
void expectNotesHeard (const std::vector<float>& output, const NoteEventList& notes, double rate)
{
    ASSERT_FALSE (notes.byStart.empty());
    const auto& first = *notes.byStart.front();
    const auto from = (size_t) ((first.startTime + 0.02) * rate);
    const auto count = (int) (0.25 * rate);
    ASSERT_LT (from + (size_t) count, output.size());

    EXPECT_GT (AudioProbe::toneMagnitude (output.data() + from, count, AudioProbe::noteFrequency (first.pitch), rate), 0.002)
        << "note " << first.pitch << " at " << first.startTime;

    float lastEnd = 0.0f;

    for (const auto& note : notes.byStart)
        lastEnd = std::max (lastEnd, note->endTime);

    EXPECT_LT (peakOf (output, lastEnd + 3.0, lastEnd + 4.0, rate), 1.0e-4f) << "silence after the last note's release";
}

TEST (ProcessorEndToEnd, CaptureAnalyseHearSaveAndRestore)
{
    double rate = 0.0;
    const auto piano = readPianoExample (rate);
    ASSERT_GT (piano.getNumSamples(), 0);
    const auto clipSeconds = (double) piano.getNumSamples() / rate;

    testsupport::TransportPlayHead transport (rate, 100.0);
    ZernoPluginProcessor p;
    p.setPlayHead (&transport);
    p.prepareToPlay (rate, blockSize);

    auto& state = *p.getNonAraGlobalState();
    auto& model = state.getPitchModel();
    auto& renderer = *p.getNonAraRenderer();

    const auto clipFile = startCaptureOnNewTrack (p, track, "take-1.wav");
    auto name = track;
    const auto index = model.findGroupIndex (name);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start + blockSize <= piano.getNumSamples(); start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, piano, c, start, blockSize);

        p.processBlock (block, midi);

        // The host hears its own audio while the capture records.
        ASSERT_EQ (block.getSample (0, 100), piano.getSample (0, start + 100));
        transport.advance (blockSize);
    }

    const auto capture = p.stopCapture();
    ASSERT_EQ (capture.filePath, clipFile.getFullPathName());
    EXPECT_EQ (capture.startSeconds, 0.0);
    EXPECT_NEAR (capture.lengthSeconds, clipSeconds, (double) blockSize / rate);

    state.getNonAraSongModel().addTransportSnapshots (renderer.getTransportSnapshots());
    EXPECT_NEAR (state.getNonAraSongModel().quartersToSeconds (4.0), 2.4, 1e-6) << "100 bpm learnt from the transport";

    // Registering the clip asks for its analysis, which the 200 ms timer collects.
    state.addClip (track, clipFile.getFileName(), capture.startSeconds, capture.lengthSeconds);
    EXPECT_TRUE (state.isAnalyzingNotes (track));
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return model.getLayer ("Capture|take-1.wav") != nullptr; }, 300000));

    const auto layer = model.getLayer ("Capture|take-1.wav");
    ASSERT_NE (layer->notes, nullptr);
    ASSERT_GE (layer->notes->byStart.size(), 5u) << "the piano example has dozens of notes";
    EXPECT_EQ (layer->playbackEnd, capture.lengthSeconds);

    // The notes through the sampler, without the track's audio.
    model.setPlayMidi (index, true);
    model.setPlayAudio (index, false);
    transport.moveTo (0.0);
    expectNotesHeard (playSilence (p, transport, clipSeconds + 5.0), *layer->notes, rate);

    // Through the host's project into a fresh instance.
    const auto saved = stateOf (p);
    p.setPlayHead (nullptr);

    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    auto& restoredModel = restored.getNonAraGlobalState()->getPitchModel();
    const auto restoredLayer = restoredModel.getLayer ("Capture|take-1.wav");
    ASSERT_NE (restoredLayer, nullptr);
    EXPECT_EQ (restored.getNonAraGlobalState()->getClipKeys (track), std::vector<juce::String> { "Capture|take-1.wav" });
    ASSERT_EQ (restoredLayer->notes->byStart.size(), layer->notes->byStart.size());

    for (size_t i = 0; i < layer->notes->byStart.size(); ++i)
    {
        const auto& a = *layer->notes->byStart[i];
        const auto& b = *restoredLayer->notes->byStart[i];
        EXPECT_EQ (a.pitch, b.pitch);
        EXPECT_EQ (a.startTime, b.startTime);
        EXPECT_EQ (a.endTime, b.endTime);
        EXPECT_EQ (a.velocity, b.velocity);
    }

    name = track;
    const auto restoredIndex = restoredModel.findGroupIndex (name);
    EXPECT_EQ (restoredModel.getGroupString (restoredIndex, IDs::PitchAlgoName), "grand piano");
    EXPECT_TRUE (restoredModel.getGroupBool (restoredIndex, IDs::PlayMidi));
    EXPECT_FALSE (restoredModel.getGroupBool (restoredIndex, IDs::PlayAudio));
    EXPECT_EQ (restoredModel.getGroupFloat (restoredIndex, IDs::NoteStart), model.getGroupFloat (index, IDs::NoteStart));
    EXPECT_EQ (restored.getNonAraGlobalState()->getNonAraSongModel().getTempoMap(), state.getNonAraSongModel().getTempoMap());
    EXPECT_EQ (stateOf (restored), saved);

    // The restored instance plays the same notes.
    testsupport::TransportPlayHead replay (rate, 100.0);
    restored.setPlayHead (&replay);
    restored.prepareToPlay (rate, blockSize);
    expectNotesHeard (playSilence (restored, replay, clipSeconds + 5.0), *restoredLayer->notes, rate);
    restored.setPlayHead (nullptr);
}
} // namespace processorendtoendtest
