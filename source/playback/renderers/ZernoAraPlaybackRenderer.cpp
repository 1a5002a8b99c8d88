/*
 * Plays this renderer's ARA playback regions from their audio sources and drives a MIDI renderer
 * whose tracks follow the regions' group keys. Each audio source gets one chain, made in
 * prepareToPlay or when a region arrives after it: an ARA source reader, behind a buffering reader
 * on the shared thread in real time, feeding a reader source and a speex resampler to the host
 * rate. processBlock renders the regions into the host buffer in scratch-sized pieces, seeking a
 * chain only when it has drifted, then hands the block to the MIDI renderer. Pitch-model and
 * document notifications keep tracks and group settings matched to the regions.
 */
#include "playback/renderers/ZernoAraPlaybackRenderer.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/ARARegionSequence.h"
#include "plugin/ara/ZernoDocumentController.h"
#include "plugin/logging/Logging.h"

#include <cmath>
#include <set>

namespace
{
// How long, in ms, the buffering reader may wait for its thread to fill data before it returns
// silence instead.
constexpr int readTimeoutMs = 40;
constexpr int resamplerQuality = 4;
// Drift, in source samples, between the chain's streaming position and the wanted one that is
// still played through without a seek.
constexpr juce::int64 largestSeamlessJump = 10;

/** x rounded to the nearest integer, ties to even. */
juce::int64 roundEven (double x) noexcept
{
    return (juce::int64) std::nearbyint (x);
}

juce::int64 toSamples (double seconds, double rate) noexcept
{
    // Rounds half up rather than to even: a product of 2.5 gives 3 here but 2 from roundEven.
    return (juce::int64) std::floor (seconds * rate + 0.5);
}

const ara::ARAAudioSource* sourceOf (const ara::ARAPlaybackRegion* region) noexcept
{
    return region->getAudioModification()->getAudioSource();
}
} // namespace

ZernoAraPlaybackRenderer::ZernoAraPlaybackRenderer (ara::DocumentController* araController, ZernoDocumentController& zernoController,
                                                    SynthFactory& synthFactory, ProcessingLockInterface& lock)
    : ara::ARAPlaybackRenderer (araController),
      processingLock (lock),
      sharedThread (SharedTimeSliceThread::getInstance()),
      controller (&zernoController),
      pitchModel (&zernoController.getPitchModel()),
      midiRenderer (zernoController.getPitchModel(), &synthFactory, [this] (const juce::String& group) { return acceptsGroup (group); })
{
    pitchModel->addListener (this);
    controller->getDocument()->addListener (this);
}

ZernoAraPlaybackRenderer::~ZernoAraPlaybackRenderer()
{
    controller->getDocument()->removeListener (this);
    pitchModel->removeListener (this);
}

juce::String ZernoAraPlaybackRenderer::getRegionTrackName (const ara::ARAPlaybackRegion* region) const
{
    // Falls back to "no name" when the region has no sequence or the sequence has no name, then
    // passes the result through PitchModel::stripKeySeparator.
    return PitchModel::stripKeySeparator (region->getRegionSequence() != nullptr
                                              ? region->getRegionSequence()->getName().value_or ("no name")
                                              : juce::String ("no name"));
}

bool ZernoAraPlaybackRenderer::acceptsGroup (const juce::String& groupName) const
{
    const auto& regions = getPlaybackRegions();
    // Only the group named after the first region's sequence is accepted; with no regions the
    // comparison is against an empty string.
    return groupName == (regions.empty() ? juce::String() : getRegionTrackName (regions.front()));
}

bool ZernoAraPlaybackRenderer::hasRegionForLayer (const juce::String& groupName, const juce::String& sourceKey) const
{
    for (const auto* region : getPlaybackRegions())
    {
        juce::String group, source;
        PitchModel::splitGroupKey (controller->getRegionGroupKey (region), group, source);

        if (group == groupName && source == sourceKey)
            return true;
    }

    return false;
}

//==============================================================================
void ZernoAraPlaybackRenderer::willAddPlaybackRegion (ara::ARAPlaybackRegion* region)
{
    // The MIDI track is created under the region's key before the region joins the list.
    midiRenderer.addTrack (controller->getRegionGroupKey (region));
}

void ZernoAraPlaybackRenderer::didAddPlaybackRegion (ara::ARAPlaybackRegion* region)
{
    // The mix is always that of the renderer's track, whichever sequence the new region is in.
    midiRenderer.syncGroupSettings (getRegionTrackName (getPlaybackRegions().front()));

    // Before preparation, with sampleRate 0, no chain is made and prepareToPlay makes it later. A
    // new region whose source already has a chain shares that chain.
    if (sampleRate != 0.0 && sourceReaders.count (sourceOf (region)) == 0)
        createSourceReader (region);
}

void ZernoAraPlaybackRenderer::didRemovePlaybackRegion (ara::ARAPlaybackRegion*)
{
    matchTracksToRegions();
}

void ZernoAraPlaybackRenderer::didEndEditing (ara::ARADocument*)
{
    // During the edit the region still carried its old sequence name while the model's
    // groups were renamed, merged or removed, so the tracks may be under stale keys.
    matchTracksToRegions();
}

void ZernoAraPlaybackRenderer::matchTracksToRegions()
{
    std::set<juce::String> wanted;

    for (const auto* region : getPlaybackRegions())
        if (const auto key = controller->getRegionGroupKey (region); ! key.empty())
            wanted.insert (juce::String (key));

    auto& player = midiRenderer.getPlayer();
    std::vector<juce::String> stale;

    // Stale keys are collected first and removed afterwards, because removing tracks while
    // iterating the player's map would invalidate the loop.
    for (const auto& [key, track] : player.getTracks())
        if (wanted.count (key) == 0)
            stale.push_back (key);

    for (const auto& key : stale)
        player.removeTrack (key);

    for (const auto& key : wanted)
        midiRenderer.addTrack (key);

    if (const auto& regions = getPlaybackRegions(); ! regions.empty())
        midiRenderer.syncGroupSettings (getRegionTrackName (regions.front()));
}

void ZernoAraPlaybackRenderer::groupUpdated (const juce::String& group, const juce::String&, juce::uint32, bool, bool, bool,
                                             const juce::String&, const juce::String&, bool, bool, float, float, float, float)
{
    if (acceptsGroup (group))
        midiRenderer.syncGroupSettings (group);
}

void ZernoAraPlaybackRenderer::layerSourceRangeChanged (const juce::String& group, const juce::String& source, double, double, double)
{
    midiRenderer.refreshTrackNotes (group, source);
}

void ZernoAraPlaybackRenderer::layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    // Ignores the rename unless a region of this renderer plays the layer's new key.
    if (! hasRegionForLayer (group, newSource))
        return;

    // Renaming keeps the track and its playback under the new key instead of removing and adding
    // it; its notes are then reread for the new source.
    midiRenderer.getPlayer().renameTrack (group + "|" + oldSource, group + "|" + newSource);
    midiRenderer.refreshTrackNotes (group, newSource);
}

//==============================================================================
void ZernoAraPlaybackRenderer::prepareToPlay (double rate, int maximumSamplesPerBlock, int channels,
                                              juce::AudioProcessor::ProcessingPrecision, AlwaysNonRealtime alwaysNonRealtime)
{
    numChannels = channels;
    sampleRate = rate;
    maxBlockSize = maximumSamplesPerBlock;
    scratch.setSize (channels, maximumSamplesPerBlock);
    realtime = alwaysNonRealtime == AlwaysNonRealtime::no;

    for (const auto* region : getPlaybackRegions())
        createSourceReader (region);

    midiRenderer.getPlayer().prepareToPlay (maximumSamplesPerBlock, rate);
}

void ZernoAraPlaybackRenderer::releaseResources()
{
    sourceReaders.clear();
    scratch.setSize (0, 0);
    midiRenderer.getPlayer().releaseResources();
    // A sampleRate of 0 marks the renderer unprepared, which keeps didAddPlaybackRegion from
    // making chains.
    sampleRate = 0.0;
}

void ZernoAraPlaybackRenderer::createSourceReader (const ara::ARAPlaybackRegion* region)
{
    auto* source = region->getAudioModification()->getAudioSource();
    const auto sourceRate = source->getSampleRate();

    // Without a rate the resampler takes, every source position would be NaN, infinite or
    // beyond an integer on the audio thread: such a source gets no chain and its regions
    // play as silence.
    if (! SpeexResamplingSource::acceptsRate (sourceRate))
    {
        sourceReaders.erase (source);
        playAsSilence (*source, sourceRate);
        return;
    }

    // A chain made for another host rate would play at the wrong speed and pitch, and one
    // whose source changed its format cannot read any more: both are made again.
    if (const auto existing = sourceReaders.find (source); existing != sourceReaders.end()
        && (existing->second.resampler->getOutputRate() != sampleRate || ! existing->second.sourceReader->isValid()))
        sourceReaders.erase (existing);

    // try_emplace makes an empty chain only for a source without one; a kept chain is just
    // prepared again below.
    auto [entry, isNew] = sourceReaders.try_emplace (source);
    auto& chain = entry->second;

    if (isNew)
    {
        auto sourceReader = std::make_unique<ara::ARAAudioSourceReader> (source);
        chain.sourceReader = sourceReader.get();
        std::unique_ptr<juce::AudioFormatReader> reader;

        if (realtime)
        {
            // Buffers the larger of four blocks and two seconds: at 48 kHz with 512-sample blocks,
            // max(2048, 96000) = 96000 samples.
            const auto samplesToBuffer = (int) juce::jmax ((juce::int64) 4 * maxBlockSize, roundEven (2.0 * sampleRate));
            // The buffering reader takes ownership of the source reader, and the reader source
            // below takes ownership of whichever reader results. chain.sourceReader stays a plain
            // pointer, here used only to check validity.
            auto buffering = std::make_unique<juce::BufferingAudioReader> (sourceReader.release(), *sharedThread, samplesToBuffer);
            buffering->setReadTimeout (readTimeoutMs);
            reader = std::move (buffering);
        }
        else
        {
            reader = std::move (sourceReader);
        }

        chain.readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
        // The resampler does not own the reader source; the chain's unique_ptr does, so both are
        // freed when the chain is erased.
        chain.resampler = std::make_unique<SpeexResamplingSource> (chain.readerSource.get(), false, source->getChannelCount(),
                                                                   sourceRate, sampleRate, resamplerQuality);
        chain.sourceRate = sourceRate;
    }

    chain.readerSource->prepareToPlay (maxBlockSize, sampleRate);
    chain.resampler->prepareToPlay (maxBlockSize, sampleRate);

    // At a huge rate a long block would take more input than the resampler allows.
    if (! chain.resampler->isValid())
    {
        sourceReaders.erase (entry);
        playAsSilence (*source, sourceRate);
        return;
    }

    silentSources.erase (source);
}

void ZernoAraPlaybackRenderer::playAsSilence (const ara::ARAAudioSource& source, double sourceRate)
{
    // The set's insert result means the error is logged once per source until that source gets a
    // chain again.
    if (silentSources.insert (&source).second)
        logLine ("ERROR ARA audio source \"" + source.getName().value_or (source.getPersistentID()) + "\" has the sample rate "
                 + juce::String (sourceRate) + ": it plays as silence");
}

//==============================================================================
bool ZernoAraPlaybackRenderer::processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime,
                                             const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
{
    const auto lock = processingLock.getProcessingLock();

    // While the host edits, the regions may be half changed: play silence, not the
    // host's buffer.
    if (! lock.isLocked() || ! positionInfo.getIsPlaying())
    {
        buffer.clear();
        return true;
    }

    const auto blockStart = positionInfo.getTimeInSamples().orFallback (0);
    // Success is false only when regions exist but scratch is empty, as after releaseResources.
    bool success = scratch.getNumSamples() > 0 || getPlaybackRegions().empty();
    bool rendered = false;

    // A host may hand in a longer block than it announced: render it in prepared pieces.
    for (int done = 0; scratch.getNumSamples() > 0 && done < buffer.getNumSamples();)
    {
        // A 1536-sample host block with a 512-sample scratch, for example, becomes three pieces at
        // blockStart, +512 and +1024.
        const auto pieceLength = juce::jmin (buffer.getNumSamples() - done, scratch.getNumSamples());
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), done, pieceLength);
        bool pieceRendered = false;

        for (const auto* region : getPlaybackRegions())
            success = renderRegion (*region, piece, blockStart + done, pieceRendered) && success;

        if (! pieceRendered)
            piece.clear();

        rendered = rendered || pieceRendered;
        done += pieceLength;
    }

    // The MIDI renderer gets the whole block, its start in seconds, and whether any region audio
    // was written.
    midiRenderer.renderNextBlock (buffer, sampleRate > 0.0 ? (double) blockStart / sampleRate : 0.0, rendered);
    return success;
}

bool ZernoAraPlaybackRenderer::renderRegion (const ara::ARAPlaybackRegion& region, juce::AudioBuffer<float>& block,
                                             juce::int64 blockStart, bool& rendered) noexcept
{
    const auto found = sourceReaders.find (sourceOf (&region));

    if (found == sourceReaders.end())
        return false;

    auto& chain = found->second;
    const auto blockEnd = blockStart + block.getNumSamples();
    const auto start = region.getStartInPlaybackTime();
    const auto playStart = toSamples (start, sampleRate);
    const auto playEnd = toSamples (juce::jmax (start + region.getDurationInPlaybackTime(), start), sampleRate);
    auto renderStart = juce::jmax (blockStart, playStart);
    auto renderEnd = juce::jmin (blockEnd, playEnd);

    if (renderStart >= renderEnd)
        return true;

    // The chain's own rate, checked when it was made: the source's may have changed since.
    const auto sourceRate = chain.sourceRate;
    // Modification times are rounded to source samples first and then scaled to host samples, so
    // the range matches whole source samples.
    const auto modStart = roundEven ((double) toSamples (region.getStartInAudioModificationTime(), sourceRate) * sampleRate / sourceRate);
    const auto modEnd = roundEven ((double) toSamples (region.getEndInAudioModificationTime(), sourceRate) * sampleRate / sourceRate);
    // The render never runs past the modification range's length, measured from the region's
    // start.
    renderEnd = juce::jmin (renderEnd, playStart + juce::jmax (modEnd - modStart, (juce::int64) 0));

    if (renderStart >= renderEnd)
        return true;

    const auto offset = (int) (renderStart - blockStart);
    const auto length = (int) (renderEnd - renderStart);
    // Maps the first host sample back to a source sample. Take a 48 kHz host and a 44.1 kHz
    // source, with a region at 1 s playback (playStart 48000) starting 0.5 s into the
    // modification: modStart is 22050 x 48000/44100 = 24000. For renderStart 48512, wanted is (512
    // + 24000) x 44100/48000 = 22520.4, so 22520.
    const auto wanted = roundEven ((double) (renderStart - playStart + modStart) * sourceRate / sampleRate);

    // The resampler holds some input already read: what it will play next is that much
    // before the reader's position. Small drifts stream on; a jump starts afresh.
    const auto streaming = chain.readerSource->getNextReadPosition() - chain.resampler->getInputAhead();

    if (std::abs (streaming - wanted) > largestSeamlessJump)
    {
        chain.resampler->reset();
        chain.readerSource->setNextReadPosition (wanted);
    }

    // The first region of a piece writes straight into it; later ones render into scratch at the
    // same offset and are added.
    auto& target = rendered ? scratch : block;
    chain.resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&target, offset, length));

    if (rendered)
    {
        for (int c = 0; c < juce::jmin (numChannels, block.getNumChannels(), scratch.getNumChannels()); ++c)
            block.addFrom (c, offset, scratch, c, offset, length);
    }
    else
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            // Around the first region's span the block still holds the host's input, so both sides
            // are cleared; later regions only add within the span.
            block.clear (c, 0, offset);
            block.clear (c, offset + length, block.getNumSamples() - offset - length);
        }

        rendered = true;
    }

    return true;
}
