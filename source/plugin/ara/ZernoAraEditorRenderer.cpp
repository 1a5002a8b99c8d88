/*
 * Plays the keyboard's notes through a piano synth on the audio thread. It plays only while the
 * keyboard's region sequence belongs to this renderer and the controller's processing lock can be
 * taken. The synth renders into a scratch buffer sized in prepareToPlay, and each piece is added
 * onto the host's audio.
 */
#include "plugin/ara/ZernoAraEditorRenderer.h"

#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARARegionSequence.h"
#include "playback/synth/InstrumentTable.h"

#include <algorithm>

ZernoAraEditorRenderer::ZernoAraEditorRenderer (ara::DocumentController* controller, ProcessingLockInterface& lock,
                                                juce::MidiKeyboardState& keyboard,
                                                const std::atomic<ara::ARARegionSequence*>& sequence, const SynthFactory& factory)
    : ara::ARAEditorRenderer (controller),
      processingLock (&lock),
      keyboardSequence (sequence),
      synth (std::make_unique<TbSynth> (&keyboard, factory.getFormatManager()))
{
    synth->gain = 1.0f;
}

ZernoAraEditorRenderer::~ZernoAraEditorRenderer() = default;

void ZernoAraEditorRenderer::prepareToPlay (double rate, int maximumSamplesPerBlock, int numChannels,
                                            juce::AudioProcessor::ProcessingPrecision, AlwaysNonRealtime)
{
    // The piano instrument is loaded again on every prepareToPlay, before the synth is prepared at
    // the new rate.
    synth->loadInstrument ("piano", getInstrumentTable ("piano"));
    synth->prepareToPlay (maximumSamplesPerBlock, rate);

    // The buffer is resized only when its shape changes, so repeated prepares with the same
    // settings keep the existing buffer.
    if (numChannels != scratch.getNumChannels() || maximumSamplesPerBlock != scratch.getNumSamples())
        scratch.setSize (numChannels, maximumSamplesPerBlock);
}

bool ZernoAraEditorRenderer::playsKeyboardSequence() const noexcept
{
    // The acquire load pairs with whatever thread stores the keyboard's sequence.
    const auto* sequence = keyboardSequence.load (std::memory_order_acquire);

    if (sequence == nullptr)
        return false;

    const auto& sequences = getRegionSequences();

    // The sequence counts if this renderer holds it directly or holds any region that sits in it.
    if (std::find (sequences.begin(), sequences.end(), sequence) != sequences.end())
        return true;

    const auto& regions = getPlaybackRegions();
    return std::any_of (regions.begin(), regions.end(),
                        [sequence] (const ara::ARAPlaybackRegion* region) { return region->getRegionSequence() == sequence; });
}

bool ZernoAraEditorRenderer::processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime,
                                           const juce::AudioPlayHead::PositionInfo&) noexcept
{
    const auto lock = processingLock->getProcessingLock();

    // A scratch buffer with no samples, for example before prepareToPlay, would make every piece
    // zero long and the loop below would never end. Returning true without touching the buffer
    // leaves the host's audio as it was.
    if (! lock.isLocked() || ! playsKeyboardSequence() || scratch.getNumSamples() == 0)
        return true;

    // Pieces no longer than the scratch, onto channels the scratch has: a host may hand
    // in more than it announced.
    const auto channels = juce::jmin (buffer.getNumChannels(), scratch.getNumChannels());

    for (int done = 0; done < buffer.getNumSamples();)
    {
        // For example, a 1024-sample buffer with a 512-sample scratch is rendered as two pieces of
        // 512.
        const auto n = juce::jmin (scratch.getNumSamples(), buffer.getNumSamples() - done);
        synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, n));

        for (int c = 0; c < channels; ++c)
            buffer.addFrom (c, done, scratch, c, 0, n);

        done += n;
    }

    return true;
}
