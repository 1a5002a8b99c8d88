#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"

#include "playback/capture/HostTime.h"
#include "playback/synth/InstrumentTable.h"
#include "playback/synth/SynthFactory.h"
#include "plugin/logging/Logging.h"
#include "plugin/processor/PlayHeadState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
const juce::String keyboardInstrument ("piano");

juce::String trackKey (const juce::String& group, const juce::String& source)
{
    return group + "|" + source;
}
} // namespace

ZernoNonAraPlaybackRenderer::ZernoNonAraPlaybackRenderer (SynthFactory* synthFactory, PitchModel& model,
                                                          juce::MidiKeyboardState& keyboard)
    : pitchModel (model),
      midiRenderer (model, synthFactory, [this] (const juce::String& group) { return group == groupName; }),
      keyboardState (keyboard),
      snapshotTimer ([this]
                     {
                         drainTransportSnapshots();
                         reportHostJump();
                     })
{
    pitchModel.addListener (this);
    keyboardSynth = std::make_unique<TbSynth> (&keyboardState,
                                               synthFactory != nullptr ? synthFactory->getFormatManager() : nullptr);
    keyboardSynth->gain = 1.0f;
}

ZernoNonAraPlaybackRenderer::~ZernoNonAraPlaybackRenderer()
{
    stopCapture();
    pitchModel.removeListener (this);
}

//==============================================================================
void ZernoNonAraPlaybackRenderer::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    sampleRate = newSampleRate;

    // A host may prepare again in the middle of a capture: what waits is kept, not dropped.
    if (capturing)
        drainTransportSnapshots();

    snapshotFifo.reset();

    if (capture == nullptr)
        capture = CaptureAudioProcessor::create();

    capture->prepare (newSampleRate, numChannels);
    midiRenderer.getPlayer().prepareToPlay (blockSize, newSampleRate);

    keyboardSynth->loadInstrument (keyboardInstrument, getInstrumentTable (keyboardInstrument));
    keyboardSynth->prepareToPlay (blockSize, newSampleRate);

    if (keyboardScratch.getNumChannels() != numChannels || keyboardScratch.getNumSamples() != blockSize)
        keyboardScratch.setSize (juce::jmax (0, numChannels), juce::jmax (0, blockSize));
}

void ZernoNonAraPlaybackRenderer::releaseResources()
{
    midiRenderer.getPlayer().releaseResources();
}

//==============================================================================
void ZernoNonAraPlaybackRenderer::process (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead,
                                           const PlayHeadState& playHeadState)
{
    const auto playing = playHeadState.isPlaying();

    // Set before the running flag is read: a stop that clears the flag then sees it.
    inCaptureBlock = true;

    if (capture != nullptr && capture->isRunning())
    {
        if (playing)
        {
            captureBlock (buffer, playHead);
        }
        else
        {
            capturePass.hostStopped();
            capture->keepHeldBlock();
        }

        inCaptureBlock = false;
    }
    else
    {
        inCaptureBlock = false;

        if (playing)
            midiRenderer.renderNextBlock (buffer, playHeadState.getPlayPosition(), true);
    }

    addKeyboardSynth (buffer);
}

void ZernoNonAraPlaybackRenderer::captureBlock (const juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept
{
    const auto length = buffer.getNumSamples();
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    // A capture stopped while the host gave the position takes neither the audio nor the record.
    if (! capture->isRunning())
        return;

    // The block's own time; the play position would keep the last finite one, and so place
    // a block without a usable time where the block before it began.
    const auto hostSeconds = position.hasValue() ? getHostTimeSeconds (*position) : juce::Optional<double>();
    const auto taken = capturePass.take (hostSeconds.orFallback (std::numeric_limits<double>::quiet_NaN()), length,
                                         sampleRate, position.hasValue() ? getHostQuarters (*position) : std::nullopt);

    if (taken.keepsHeld.has_value())
        capture->keepHeldSamples (*taken.keepsHeld);
    else if (taken.heldIfLast.has_value())
        capture->keepHeldSamplesIfLast (*taken.heldIfLast);

    const auto samplesBefore = capture->getTotalSamples();

    if (! taken.held.isEmpty())
    {
        // The first block with a place fixes where the take lies: what was taken before it
        // lies just before it. A negative start is what a failed capture reports.
        if (captureStartTime.load() < 0.0 && std::isfinite (taken.startSeconds))
            captureStartTime = std::max (0.0, taken.startSeconds
                                                  + (double) (taken.keptIfLast.getStart() - samplesBefore) / sampleRate);

        capture->holdBlock (buffer, taken.held, taken.keptIfLast);
    }

    // A time that is not a finite number places the record nowhere; a host that gives no
    // time has its records placed by the captured sample count.
    const auto recordHasTime = ! hostSeconds.hasValue() || std::isfinite (*hostSeconds);

    if (taken.takesRecord && recordHasTime && position.hasValue())
        pushTransportSnapshot (*position, samplesBefore, length);
}

void ZernoNonAraPlaybackRenderer::addKeyboardSynth (juce::AudioBuffer<float>& buffer) noexcept
{
    // The host may hand a longer block, or more channels, than it prepared: render in
    // pieces of the scratch's length into the channels it has.
    const auto pieceLength = keyboardScratch.getNumSamples();
    const auto channels = juce::jmin (buffer.getNumChannels(), keyboardScratch.getNumChannels());

    if (pieceLength < 1 || channels < 1)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, buffer.getNumSamples() - start);
        keyboardSynth->getNextAudioBlock (juce::AudioSourceChannelInfo (&keyboardScratch, 0, length));

        for (int c = 0; c < channels; ++c)
            buffer.addFrom (c, start, keyboardScratch, c, 0, length);
    }
}

void ZernoNonAraPlaybackRenderer::pushTransportSnapshot (const juce::AudioPlayHead::PositionInfo& position,
                                                         juce::int64 samplesBefore, int numSamples) noexcept
{
    const auto snapshot = TransportSnapshotFifo::makeSnapshot (position, (double) samplesBefore / sampleRate);
    const auto start = snapshot.timeSeconds;
    const auto end = start + numSamples / sampleRate;

    // From the earliest captured block to the latest, wherever the host paused and resumed.
    if (std::isfinite (start) && std::isfinite (end))
    {
        spanStart = std::min (spanStart.load(), start);
        spanEnd = std::max (spanEnd.load(), end);
    }

    snapshotFifo.push (snapshot);
}

//==============================================================================
void ZernoNonAraPlaybackRenderer::startCapture (const juce::File& file)
{
    // A second start would lose the running capture's start time and snapshots.
    if (capture != nullptr && capture->isRunning())
        return;

    if (capture == nullptr)
        capture = CaptureAudioProcessor::create();

    // Reset before the capture runs, so the first captured block's snapshot is kept.
    captureStartTime = -1.0;
    capturePass.reset (sampleRate);
    hostJumpLogged = false;
    spanStart = std::numeric_limits<double>::infinity();
    spanEnd = -std::numeric_limits<double>::infinity();
    snapshotFifo.reset();
    transportSnapshots.clear();

    capture->start (file); // logs why when it cannot
    capturing = true;
    snapshotTimer.startTimer (snapshotDrainMilliseconds);
}

CaptureResult ZernoNonAraPlaybackRenderer::stopCapture()
{
    snapshotTimer.stopTimer();

    if (capture == nullptr || ! capturing)
        return {};

    capturing = false;
    const auto path = capture->stop();

    // A block that saw the capture running has its audio in the file: its snapshot belongs
    // to this capture too. Such a block is short; nothing later sees the capture running.
    while (inCaptureBlock.load())
        std::this_thread::yield();

    drainTransportSnapshots();
    reportHostJump();

    if (const auto leftOut = capturePass.getLeftOutSamples(); leftOut > 0)
        logLine ("Capture left out its first " + juce::String (leftOut) + " samples: the host gave them no time, "
                 "and they would lie before the song's start");

    const auto frames = capture->hasWriteFailed() ? capture->getWrittenSamples() : capture->getTotalSamples();
    auto startSeconds = captureStartTime.load();

    // A take whose blocks the host never gave a time lies at the song's start, as its
    // records do.
    if (startSeconds < 0.0 && frames > 0)
        startSeconds = 0.0;

    if (path.isEmpty() || startSeconds < 0.0)
        return { path, -1.0, 0.0 };

    const auto rate = (int) capture->getSampleRate();
    return { path, startSeconds, rate > 0 ? (double) frames / rate : 0.0 };
}

std::optional<CapturePass::Jump> ZernoNonAraPlaybackRenderer::reportHostJump()
{
    const auto jump = capturePass.getJump();

    if (jump.has_value() && ! hostJumpLogged)
    {
        hostJumpLogged = true;
        const auto where = jump->changedSampleRate()
                               ? "the host's sample rate changed from " + juce::String (juce::roundToInt (jump->fromSampleRate))
                                     + " Hz to " + juce::String (juce::roundToInt (jump->toSampleRate)) + " Hz"
                               : "the host jumped from " + juce::String (jump->fromSeconds, 3) + " s to "
                                     + juce::String (jump->toSeconds, 3) + " s";
        logLine ("Capture took no more audio: " + where + "; Stop Capture keeps what came before");
    }

    return jump;
}

juce::Range<double> ZernoNonAraPlaybackRenderer::getCaptureSpan() const noexcept
{
    const auto start = spanStart.load();
    const auto end = spanEnd.load();
    return start <= end ? juce::Range<double> (start, end) : juce::Range<double>();
}

void ZernoNonAraPlaybackRenderer::drainTransportSnapshots()
{
    snapshotFifo.drainInto (transportSnapshots);
}

//==============================================================================
void ZernoNonAraPlaybackRenderer::groupUpdated (const juce::String& group, const juce::String&, juce::uint32, bool,
                                                bool, bool, const juce::String&, const juce::String&, bool, bool,
                                                float, float, float, float)
{
    if (group == groupName)
        midiRenderer.syncGroupSettings (groupName);
}

void ZernoNonAraPlaybackRenderer::layerAdded (const juce::String& group, const juce::String& source, double, double)
{
    if (group != groupName)
        return;

    midiRenderer.addTrack (trackKey (group, source));
    midiRenderer.syncGroupSettings (groupName);
}

void ZernoNonAraPlaybackRenderer::layerRemoved (const juce::String& group, const juce::String& source)
{
    if (group == groupName)
        midiRenderer.getPlayer().removeTrack (trackKey (group, source));
}
