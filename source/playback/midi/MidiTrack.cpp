#include "playback/midi/MidiTrack.h"

#include "playback/midi/ListLockoutReporter.h"

#include <cmath>
#include <limits>

namespace
{
// The fewest events the block's MIDI buffers hold, so small lists do not regrow them often.
constexpr size_t minimumMidiEvents = 256;

// A track further behind the player than this many blocks is moved instead of catching up.
constexpr int maximumCatchUpBlocks = 4;

// All notes off (controller 123) on channel 1: ends the notes of a track that is moved.
constexpr juce::uint8 allNotesOffEvent[] { 0xB0, 123, 0 };

/** Seconds to a sample index, truncated toward zero; saturates instead of overflowing
    for the odd time of a damaged list.
*/
juce::int64 toSample (double seconds, double rate) noexcept
{
    constexpr double limit = 4.0e18;
    const auto s = seconds * rate;

    if (! (s > -limit))
        return (juce::int64) -limit;

    if (s > limit)
        return (juce::int64) limit;

    return (juce::int64) s;
}

int toPosition (juce::int64 sample) noexcept
{
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), sample);
}

juce::uint8 velocityByte (float velocity) noexcept
{
    return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
}
} // namespace

MidiTrack::MidiTrack()
{
    setPan (0.0f);
}

MidiTrack::~MidiTrack() = default;

void MidiTrack::setSynth (std::unique_ptr<TbSynth> newSynth)
{
    synth = std::move (newSynth);

    if (synth != nullptr)
        synth->prepareToPlay (blockSize, synthSampleRate);
}

void MidiTrack::allNotesOff()
{
    if (synth == nullptr)
        return;

    // Channel 0 already addresses every voice.
    for (int channel = 0; channel < 16; ++channel)
        synth->getSynthesiser().allNotesOff (channel, false);
}

void MidiTrack::setNotes (std::shared_ptr<NoteEventList> list, double timeOffsetSeconds, double seconds)
{
    allNotesOff();
    setNoteList (std::move (list), timeOffsetSeconds);
    seekTo (seconds);
}

void MidiTrack::setNoteList (std::shared_ptr<NoteEventList> list, double timeOffsetSeconds)
{
    // Only the message thread changes lists, so it reads the size without the list's lock.
    reserveMidiFor (list != nullptr ? list->byStart.size() : 0);

    {
        const WordSpinLock::ScopedLockType lock (trackLock);
        timeOffset = timeOffsetSeconds;
        reseekPending = true;
        nextNoteOn = 0;
        nextNoteOff = 0;
        std::swap (noteList, list);
        lastStamp = 0;
    }

    // The previous list, when this was its last holder, is freed here, outside the lock.
}

void MidiTrack::reserveMidiForList()
{
    reserveMidiFor (noteList != nullptr ? noteList->byStart.size() : 0);
}

void MidiTrack::reserveMidiFor (size_t numNotes)
{
    const auto events = juce::jmax (minimumMidiEvents, 2 * numNotes + 1);

    if (events * midiEventBytes <= midiCapacityBytes)
        return;

    // Half as much again, so a list that grows by a few notes does not regrow them each time.
    const auto bytes = (events + events / 2) * midiEventBytes;
    juce::MidiBuffer grownBlock, grownPiece;
    grownBlock.ensureSize (bytes);
    grownPiece.ensureSize (bytes);

    {
        const WordSpinLock::ScopedLockType lock (trackLock);
        blockMidi.swapWith (grownBlock);
        pieceMidi.swapWith (grownPiece);
        midiCapacityBytes = bytes;
    }

    // The smaller buffers are freed here, on the message thread, outside the lock.
}

void MidiTrack::seekTo (double seconds)
{
    // The list is read under the track lock, so a list handed over on the message thread
    // never changes under a seek on the audio thread. The list itself is only tried.
    const WordSpinLock::ScopedLockType lock (trackLock);

    if (noteList == nullptr)
        return;

    if (sampleRate <= 0.0 || ! std::isfinite (seconds))
    {
        // Not prepared yet: the first block after preparation finds its place from here.
        position = 0;
        reseekPending = true;
        return;
    }

    position = toPosition (toSample (seconds, sampleRate));

    if (! noteList->tryEnter())
    {
        // An edit holds the list: the next block recomputes the indexes at the new position.
        reseekPending = true;
        return;
    }

    const auto [on, off] = noteList->findPlayIndexes ((float) (seconds - timeOffset));
    nextNoteOn = on;
    nextNoteOff = off;
    noteList->exit();
}

void MidiTrack::setPlayState (int state)
{
    if (state == stateStopped)
        allNotesOff();

    playState = state;
}

void MidiTrack::setPan (float pan)
{
    panValue = pan;
    const auto angle = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    const auto left = std::cos (angle);
    const auto right = std::sin (angle);
    panLeftGain = left < 0.0001f ? 0.0f : left;
    panRightGain = right < 0.0001f ? 0.0f : right;
}

void MidiTrack::prepareToPlay (int samplesPerBlock, double rate)
{
    synthSampleRate = sampleRate = rate;
    blockSize = samplesPerBlock;

    if (synth != nullptr)
        synth->prepareToPlay (samplesPerBlock, rate);

    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != samplesPerBlock)
        scratch.setSize (2, juce::jmax (0, samplesPerBlock));

    reserveMidiForList();
}

//==============================================================================
void MidiTrack::getNextMidiEvents (juce::MidiBuffer& buffer, int numSamples, float ratio)
{
    const WordSpinLock::ScopedTryLockType lock (trackLock);
    collectBlock (lock.isLocked() ? &buffer : nullptr, numSamples, ratio, position.load(), std::numeric_limits<size_t>::max());
}

void MidiTrack::collectBlock (juce::MidiBuffer* buffer, int numSamples, float ratio, int blockStart, size_t byteLimit)
{
    // An unprepared track has no rate to place notes with: it sends nothing and stays put.
    if (playState.load (std::memory_order_relaxed) != statePlaying || sampleRate <= 0.0 || numSamples <= 0)
        return;

    // Without the track lock (buffer null) nothing is sent, but the position still moves.
    if (buffer != nullptr && noteList == nullptr)
        return;

    const Window window { position.load(), blockStart,
                          (juce::int64) blockStart + (juce::int64) ((float) numSamples * ratio + 0.5f),
                          numSamples, ratio };

    if (buffer != nullptr)
    {
        if (noteList->tryEnter())
        {
            if (! noteList->byStart.empty() && playState.load (std::memory_order_relaxed) == statePlaying)
                collectEvents (*buffer, window, byteLimit);

            noteList->exit();
        }
        else
        {
            ListLockoutReporter::noteLockedOut();
        }
    }

    // A seek that ran on another thread meanwhile keeps its position.
    auto expected = window.trackStart;
    position.compare_exchange_strong (expected, toPosition (window.end));
}

void MidiTrack::collectEvents (juce::MidiBuffer& buffer, const Window& window, size_t byteLimit)
{
    const auto& list = *noteList;
    const auto stamp = list.getChangeStamp();

    // Behind the block by a few blocks (the player skipped them): the indexes still hold,
    // and what was missed goes out at the block's start. Anywhere else: move to the block.
    const auto lag = (juce::int64) window.blockStart - window.trackStart;
    const auto catchUpLimit = (juce::int64) maximumCatchUpBlocks * (juce::int64) ((float) window.numSamples * window.ratio + 0.5f);
    const auto moved = lag < 0 || lag > catchUpLimit;

    if (moved && (size_t) buffer.data.size() + midiEventBytes <= byteLimit)
        buffer.addEvent (allNotesOffEvent, 3, 0);

    if (moved || stamp != lastStamp || reseekPending.load())
    {
        reseekPending = false;
        lastStamp = stamp;
        // A track catching up finds its place where it stopped, so nothing it missed is lost.
        const auto from = moved ? window.blockStart : window.trackStart;
        const auto [on, off] = list.findPlayIndexes ((float) (from / sampleRate - timeOffset));
        nextNoteOn = on;
        nextNoteOff = off;
    }

    const auto sampleOf = [this] (float seconds) { return toSample ((double) seconds + timeOffset, sampleRate); };
    const auto offsetOf = [&] (juce::int64 sample)
    {
        const auto offset = (float) (sample - window.blockStart) / window.ratio;
        return (int) juce::jlimit (0.0f, (float) (window.numSamples - 1), offset);
    };
    // A full buffer stops the block; the indexes keep the rest for the next block.
    const auto hasRoom = [&] { return (size_t) buffer.data.size() + midiEventBytes <= byteLimit; };
    // A note that ends on or before the sample it starts on would get its note-off first
    // and then hang: such a note sends nothing at all.
    const auto hasLength = [&] (const NoteEvent& e) { return sampleOf (e.endTime) > sampleOf (e.startTime); };

    const auto sendNoteOff = [&] (const NoteEvent& e, juce::int64 s)
    {
        if (hasLength (e))
        {
            const juce::uint8 bytes[] { 0x80, (juce::uint8) (e.pitch & 0x7F), velocityByte (e.loadVelocity()) };
            buffer.addEvent (bytes, 3, offsetOf (s));
        }
    };
    const auto sendNoteOn = [&] (const NoteEvent& e, juce::int64 s)
    {
        if (hasLength (e))
        {
            // Velocity byte 0 would make the note-on a note-off: the quietest note plays at 1.
            const auto velocity = juce::jmax ((juce::uint8) 1, velocityByte (e.loadVelocity()));
            const juce::uint8 bytes[] { 0x90, (juce::uint8) (e.pitch & 0x7F), velocity };
            buffer.addEvent (bytes, 3, offsetOf (s));
        }
    };

    // What the track missed before the block (its blocks were skipped) all goes to the
    // block's first sample, in the order it fell: a note that began and ended meanwhile
    // is struck and released, not left hanging by its note-off coming first.
    for (auto off = nextNoteOff.load(), on = nextNoteOn.load(); hasRoom();)
    {
        constexpr auto never = std::numeric_limits<juce::int64>::max();
        const auto offAt = off < (int) list.byEnd.size() ? sampleOf (list.byEnd[(size_t) off]->endTime) : never;
        const auto onAt = on < (int) list.byStart.size() ? sampleOf (list.byStart[(size_t) on]->startTime) : never;

        if (juce::jmin (offAt, onAt) >= window.blockStart)
            break;

        if (offAt <= onAt)
        {
            sendNoteOff (*list.byEnd[(size_t) off], offAt);
            nextNoteOff = ++off;
        }
        else
        {
            sendNoteOn (*list.byStart[(size_t) on], onAt);
            nextNoteOn = ++on;
        }
    }

    // Within the block: its note-offs, then its note-ons, so at one sample a note-off precedes a note-on.
    for (auto i = nextNoteOff.load(); i < (int) list.byEnd.size() && hasRoom(); nextNoteOff = ++i)
    {
        const auto& e = *list.byEnd[(size_t) i];
        const auto s = sampleOf (e.endTime);

        if (s > window.end)
            break;

        sendNoteOff (e, s);
    }

    for (auto i = nextNoteOn.load(); i < (int) list.byStart.size() && hasRoom(); nextNoteOn = ++i)
    {
        const auto& e = *list.byStart[(size_t) i];
        const auto s = sampleOf (e.startTime);

        if (s > window.end)
            break;

        sendNoteOn (e, s);
    }
}

//==============================================================================
void MidiTrack::renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio)
{
    renderNextBlock (info, playerGain, ratio, position.load());
}

void MidiTrack::renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio, int blockStart)
{
    auto& output = *info.buffer;

    // Held through the whole block: the message thread swaps the MIDI buffers under it.
    const WordSpinLock::ScopedTryLockType lock (trackLock);
    const auto locked = lock.isLocked();

    if (locked)
        blockMidi.clear();

    collectBlock (locked ? &blockMidi : nullptr, output.getNumSamples(), (float) ratio, blockStart, midiCapacityBytes);
    const auto& events = locked ? blockMidi : noMidi;

    const auto trackGain = gain.load (std::memory_order_relaxed) * playerGain;
    const float channelGains[2] {
        output.getNumChannels() == 1 ? trackGain : trackGain * panLeftGain.load (std::memory_order_relaxed),
        trackGain * panRightGain.load (std::memory_order_relaxed)
    };

    // Without a synth the events are dropped; without scratch (never prepared) nothing renders.
    if (synth == nullptr || scratch.getNumSamples() == 0 || info.numSamples <= 0)
        return;

    const auto pieceSize = scratch.getNumSamples();

    // The usual block: the whole buffer, no larger than prepared, rendered with its events as they are.
    if (info.startSample == 0 && info.numSamples == output.getNumSamples() && info.numSamples <= pieceSize)
    {
        renderSynth (events, info, 0, info.numSamples, channelGains);
        return;
    }

    // The host may hand over more samples than it prepared for: render in scratch-sized pieces.
    for (int done = 0; done < info.numSamples; done += pieceSize)
    {
        const auto length = juce::jmin (pieceSize, info.numSamples - done);
        renderPiece (events, info, info.startSample + done, length, done == 0, done + length >= info.numSamples, channelGains);
    }
}

void MidiTrack::renderPiece (const juce::MidiBuffer& events, const juce::AudioSourceChannelInfo& info, int pieceStart,
                             int pieceLength, bool isFirstPiece, bool isLastPiece, const float (&channelGains)[2])
{
    if (events.isEmpty())
    {
        renderSynth (events, info, pieceStart, pieceLength, channelGains);
        return;
    }

    // Events before the region go to its first sample and events after it to its last,
    // so no note-off is lost. Events exist only under the track lock, which guards pieceMidi.
    pieceMidi.clear();

    for (const auto event : events)
    {
        const auto at = event.samplePosition;

        if ((at >= pieceStart || isFirstPiece) && (at < pieceStart + pieceLength || isLastPiece))
            pieceMidi.addEvent (event.data, event.numBytes, juce::jlimit (0, pieceLength - 1, at - pieceStart));
    }

    renderSynth (pieceMidi, info, pieceStart, pieceLength, channelGains);
}

void MidiTrack::renderSynth (const juce::MidiBuffer& events, const juce::AudioSourceChannelInfo& info, int pieceStart,
                             int pieceLength, const float (&channelGains)[2])
{
    scratch.clear (0, pieceLength);
    synth->getSynthesiser().renderNextBlock (scratch, events, 0, pieceLength);

    // Only the synth's left channel is used: the track is a mono source placed by the pan.
    for (int channel = 0; channel < juce::jmin (info.buffer->getNumChannels(), 2); ++channel)
        info.buffer->addFrom (channel, pieceStart, scratch, 0, 0, pieceLength, channelGains[channel]);
}
