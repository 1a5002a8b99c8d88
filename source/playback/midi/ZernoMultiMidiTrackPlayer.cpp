#include "playback/midi/ZernoMultiMidiTrackPlayer.h"

#include "model/Identifiers.h"

namespace
{
// How often the message thread frees released tracks and sizes MIDI buffers for grown lists.
constexpr int releaseIntervalMs = 100;

// The fewest entries the active list and the block's copy of it hold.
constexpr size_t minimumActiveCapacity = 8;
} // namespace

ZernoMultiMidiTrackPlayer::ZernoMultiMidiTrackPlayer (SynthFactory* factory)
    : synthFactory (factory),
      state (IDs::MultiMidiTrackPlayer)
{
    state.addListener (this);
    reserveActive (minimumActiveCapacity);
}

ZernoMultiMidiTrackPlayer::~ZernoMultiMidiTrackPlayer()
{
    stopTimer();
    state.removeListener (this);
    clear();

    // No block renders any more: everything waiting goes now.
    releaseQueue.clear();
}

void ZernoMultiMidiTrackPlayer::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    sampleRate = rate;
    blockSize = samplesPerBlockExpected;

    for (auto& [key, track] : tracks)
        track->prepareToPlay (blockSize, sampleRate);
}

void ZernoMultiMidiTrackPlayer::releaseResources()
{
    for (auto& [key, track] : tracks)
        if (auto* synth = track->getSynth())
            synth->releaseResources();
}

void ZernoMultiMidiTrackPlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Counted before the list is tried, so a track released after this block took its
    // copy waits for the block's end.
    const auto block = blocksBegun.fetch_add (1);
    BlockTracks* copy = nullptr;

    if (tracksLock.tryEnter())
    {
        // Never grows: the message thread keeps the copy as large as the active list.
        copy = blockTracks.get();
        copy->clear();

        for (const auto& track : activeTracks)
            copy->push_back (track.get());

        tracksLock.exit();
    }

    // When the list was busy no track renders; each catches up from this position next time.
    const auto blockStart = position.load();

    if (copy != nullptr)
        for (auto* track : *copy)
            track->renderNextBlock (info, gain, ratio, blockStart);

    blocksEnded.store (block + 1, std::memory_order_release);
    position.fetch_add (info.numSamples);
}

double ZernoMultiMidiTrackPlayer::positionSeconds() const noexcept
{
    // Before preparation there is no rate: tracks take time 0 and find their place once prepared.
    return sampleRate > 0.0 ? position.load() / sampleRate : 0.0;
}

//==============================================================================
void ZernoMultiMidiTrackPlayer::addTrack (const juce::String& key, std::shared_ptr<MidiTrack> track)
{
    if (track == nullptr)
        return;

    // A replaced track leaves the active list first, or it would play on unreachable.
    if (const auto previous = tracks.find (key); previous != tracks.end() && previous->second != track)
    {
        setTrackActive (key, false);
        release (previous->second);
    }

    tracks[key] = track;

    if (sampleRate != 0.0)
        track->prepareToPlay (blockSize, sampleRate);

    setTrackActive (key, false);

    if (! isTimerRunning())
        startTimer (releaseIntervalMs);
}

void ZernoMultiMidiTrackPlayer::setTrackActive (const juce::String& key, bool shouldBeActive)
{
    const auto found = tracks.find (key);

    if (found == tracks.end() || shouldBeActive == isTrackActive (key))
        return;

    const auto& track = found->second;

    if (shouldBeActive)
    {
        reserveActive (activeTracks.size() + 1);
        track->seekTo (positionSeconds());
        track->setPlayState (MidiTrack::statePlaying);

        const WordSpinLock::ScopedLockType lock (tracksLock);
        activeTracks.push_back (track);
    }
    else
    {
        track->setPlayState (MidiTrack::stateStopped);
        std::shared_ptr<MidiTrack> leaving;

        {
            const WordSpinLock::ScopedLockType lock (tracksLock);
            const auto entry = std::find (activeTracks.begin(), activeTracks.end(), track);
            leaving = std::move (*entry);
            activeTracks.erase (entry);
        }

        // A block that began before it left may still be rendering it.
        release (std::move (leaving));
    }
}

bool ZernoMultiMidiTrackPlayer::isTrackActive (const juce::String& key) const
{
    const auto found = tracks.find (key);
    return found != tracks.end() && std::find (activeTracks.begin(), activeTracks.end(), found->second) != activeTracks.end();
}

std::shared_ptr<MidiTrack> ZernoMultiMidiTrackPlayer::getTrack (const juce::String& key) const
{
    const auto found = tracks.find (key);
    return found != tracks.end() ? found->second : nullptr;
}

void ZernoMultiMidiTrackPlayer::removeTrack (const juce::String& key)
{
    if (const auto found = tracks.find (key); found != tracks.end())
        eraseTrack (found);
}

void ZernoMultiMidiTrackPlayer::removeGroupTracks (const juce::String& group)
{
    const auto prefix = group + "|";

    for (auto it = tracks.begin(); it != tracks.end();)
    {
        const auto entry = it++;

        if (entry->first.startsWith (prefix))
            eraseTrack (entry);
    }
}

void ZernoMultiMidiTrackPlayer::eraseTrack (std::map<juce::String, std::shared_ptr<MidiTrack>>::iterator entry)
{
    setTrackActive (entry->first, false);
    release (std::move (entry->second));
    tracks.erase (entry);
}

void ZernoMultiMidiTrackPlayer::renameTrack (const juce::String& oldKey, const juce::String& newKey)
{
    if (oldKey == newKey)
        return;

    const auto found = tracks.find (oldKey);

    if (found == tracks.end())
        return;

    auto track = std::move (found->second);
    tracks.erase (found);

    // A track already under the new key leaves the active list too, or it would play on unreachable.
    if (const auto replaced = tracks.find (newKey); replaced != tracks.end())
        eraseTrack (replaced);

    tracks[newKey] = std::move (track);
}

bool ZernoMultiMidiTrackPlayer::reseekActiveTracks (double seconds)
{
    const WordSpinLock::ScopedTryLockType lock (tracksLock);

    if (! lock.isLocked())
        return false;

    for (const auto& track : activeTracks)
    {
        track->allNotesOff();
        track->seekTo (seconds);
    }

    return true;
}

void ZernoMultiMidiTrackPlayer::clear()
{
    std::vector<std::shared_ptr<MidiTrack>> leaving;
    leaving.reserve (activeTracks.capacity());

    {
        const WordSpinLock::ScopedLockType lock (tracksLock);
        leaving.swap (activeTracks);
    }

    for (auto& track : leaving)
        release (std::move (track));

    for (auto& [key, track] : tracks)
        release (std::move (track));

    tracks.clear();
}

//==============================================================================
void ZernoMultiMidiTrackPlayer::reserveActive (size_t count)
{
    if (activeTracks.capacity() >= count && blockTracks->capacity() >= count)
        return;

    // Both grow outside the lock; the lock covers only the swaps, so a block is rarely kept out.
    const auto capacity = juce::jmax (count, 2 * activeTracks.size(), minimumActiveCapacity);
    auto grownActive = activeTracks;
    grownActive.reserve (capacity);
    auto grownBlock = std::make_unique<BlockTracks>();
    grownBlock->reserve (capacity);

    {
        const WordSpinLock::ScopedLockType lock (tracksLock);
        activeTracks.swap (grownActive);
        blockTracks.swap (grownBlock);
    }

    // The old block copy may still be rendered from; the old active list never is.
    release (std::shared_ptr<BlockTracks> (std::move (grownBlock)));
}

void ZernoMultiMidiTrackPlayer::release (std::shared_ptr<void> object)
{
    if (object == nullptr)
        return;

    // Read after the object left every list the audio thread copies from.
    releaseQueue.push_back ({ std::move (object), blocksBegun.load() });

    if (! isTimerRunning())
        startTimer (releaseIntervalMs);
}

void ZernoMultiMidiTrackPlayer::releaseAndReserve()
{
    // A block that began before the release has ended when this many blocks have ended.
    const auto ended = blocksEnded.load (std::memory_order_acquire);
    std::erase_if (releaseQueue, [ended] (const Waiting& waiting) { return waiting.releasableAfter <= ended; });

    for (auto& [key, track] : tracks)
        track->reserveMidiForList();

    if (tracks.empty() && releaseQueue.empty())
        stopTimer();
}
