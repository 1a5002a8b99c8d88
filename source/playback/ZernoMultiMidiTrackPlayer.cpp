/*
 * Mixes keyed MIDI tracks on the audio thread. The message thread owns the key-to-track map. Only
 * the active list is shared with the audio thread, under a spin lock that the audio side only
 * tries. A block that loses that race renders no tracks but still advances the position.
 * setTrackActive keeps each track's play state in step with its place in the active list.
 * removeTrack and removeGroupTracks deactivate a track before erasing it.
 */
#include "playback/ZernoMultiMidiTrackPlayer.h"

#include "model/Identifiers.h"

namespace
{
// Far more tracks than a session plays at once; the block's copy never has to grow.
constexpr size_t blockTracksReserved = 256;
} // namespace

ZernoMultiMidiTrackPlayer::ZernoMultiMidiTrackPlayer (SynthFactory* factory)
    : synthFactory (factory),
      state (IDs::MultiMidiTrackPlayer)
{
    state.addListener (this);
    blockTracks.reserve (blockTracksReserved);
}

ZernoMultiMidiTrackPlayer::~ZernoMultiMidiTrackPlayer()
{
    state.removeListener (this);
    clear();
}

void ZernoMultiMidiTrackPlayer::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    sampleRate = rate;
    blockSize = samplesPerBlockExpected;

    for (auto& [key, track] : tracks)
        track->prepareToPlay (blockSize, sampleRate);

    // The reserve only grows and scales with the track count, so the copy in getNextAudioBlock
    // normally needs no allocation.
    blockTracks.reserve (juce::jmax (blockTracksReserved, 2 * tracks.size()));
}

void ZernoMultiMidiTrackPlayer::releaseResources()
{
    for (auto& [key, track] : tracks)
        if (auto* synth = track->getSynth())
            synth->releaseResources();
}

void ZernoMultiMidiTrackPlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    blockTracks.clear();

    // The lock is only tried, so on contention this block renders nothing rather than waiting on a
    // message-thread edit. Copying the shared_ptrs keeps every track alive for the block even if
    // it is removed meanwhile. Rendering then runs without holding the lock.
    if (tracksLock.tryEnter())
    {
        blockTracks.insert (blockTracks.end(), activeTracks.begin(), activeTracks.end());
        tracksLock.exit();
    }

    for (auto& track : blockTracks)
        track->renderNextBlock (info, gain, ratio);

    // The block's references are released now rather than held until the next block.
    blockTracks.clear();
    // The position advances even when no track rendered, so the player's clock keeps counting
    // output samples.
    position.fetch_add (info.numSamples);
}

double ZernoMultiMidiTrackPlayer::positionSeconds() const noexcept
{
    // Before preparation there is no rate: tracks take time 0 and find their place once prepared.
    return sampleRate > 0.0 ? position.load() / sampleRate : 0.0;
}

void ZernoMultiMidiTrackPlayer::addTrack (const juce::String& key, std::shared_ptr<MidiTrack> track)
{
    if (track == nullptr)
        return;

    // A replaced track leaves the active list first, or it would play on unreachable.
    if (const auto previous = tracks.find (key); previous != tracks.end() && previous->second != track)
        setTrackActive (key, false);

    tracks[key] = track;

    if (sampleRate != 0.0)
        track->prepareToPlay (blockSize, sampleRate);

    // Every added track ends inactive, even one re-added under its own key while it was active.
    setTrackActive (key, false);
}

void ZernoMultiMidiTrackPlayer::setTrackActive (const juce::String& key, bool shouldBeActive)
{
    const auto found = tracks.find (key);

    // Returning on an unchanged state keeps duplicates out of activeTracks and avoids a second
    // seek or stop.
    if (found == tracks.end() || shouldBeActive == isTrackActive (key))
        return;

    const auto& track = found->second;

    if (shouldBeActive)
    {
        // The track is moved to the player's position and set playing before it joins the list, so
        // its first block starts in the right place.
        track->seekTo (positionSeconds());
        track->setPlayState (MidiTrack::statePlaying);

        const WordSpinLock::ScopedLockType lock (tracksLock);
        activeTracks.push_back (track);
    }
    else
    {
        track->setPlayState (MidiTrack::stateStopped);

        const WordSpinLock::ScopedLockType lock (tracksLock);
        // std::erase removes every entry that holds this track.
        std::erase (activeTracks, track);
    }
}

bool ZernoMultiMidiTrackPlayer::isTrackActive (const juce::String& key) const
{
    const auto found = tracks.find (key);
    // The map lookup ties activity to whichever track the key holds now; the active list is then
    // searched linearly.
    return found != tracks.end() && std::find (activeTracks.begin(), activeTracks.end(), found->second) != activeTracks.end();
}

std::shared_ptr<MidiTrack> ZernoMultiMidiTrackPlayer::getTrack (const juce::String& key) const
{
    const auto found = tracks.find (key);
    return found != tracks.end() ? found->second : nullptr;
}

void ZernoMultiMidiTrackPlayer::removeTrack (const juce::String& key)
{
    if (tracks.find (key) == tracks.end())
        return;

    setTrackActive (key, false);
    tracks.erase (key);
}

void ZernoMultiMidiTrackPlayer::removeGroupTracks (const juce::String& group)
{
    // The trailing bar keeps group "A" from matching the keys of group "AB".
    const auto prefix = group + "|";

    for (auto it = tracks.begin(); it != tracks.end();)
    {
        if (it->first.startsWith (prefix))
        {
            setTrackActive (it->first, false);
            // erase returns the next iterator, which keeps the loop valid while it removes
            // entries.
            it = tracks.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void ZernoMultiMidiTrackPlayer::renameTrack (const juce::String& oldKey, const juce::String& newKey)
{
    if (oldKey == newKey)
        return;

    const auto found = tracks.find (oldKey);

    if (found == tracks.end())
        return;

    auto track = found->second;
    tracks.erase (found);

    // A track already under the new key leaves the active list too, or it would play on unreachable.
    if (tracks.find (newKey) != tracks.end())
        setTrackActive (newKey, false);

    tracks[newKey] = std::move (track);
}

bool ZernoMultiMidiTrackPlayer::reseekActiveTracks (double seconds)
{
    // Only tried, so the caller never waits. False means no track was moved.
    const WordSpinLock::ScopedTryLockType lock (tracksLock);

    if (! lock.isLocked())
        return false;

    for (const auto& track : activeTracks)
    {
        // Silencing before the seek stops notes of the old position from hanging once the indexes
        // jump past their note-offs.
        track->allNotesOff();
        track->seekTo (seconds);
    }

    return true;
}

void ZernoMultiMidiTrackPlayer::clear()
{
    {
        // The active list is emptied under the lock, so the audio thread has stopped picking up
        // these tracks before the map drops its references.
        const WordSpinLock::ScopedLockType lock (tracksLock);
        activeTracks.clear();
    }

    tracks.clear();
}
