#include "playback/MidiTrack.h"

#include "playback/ListLockoutReporter.h"

#include <cmath>
#include <limits>

namespace
{
// Room for the events of a dense block, so steady playback never grows the MIDI buffers.
constexpr size_t midiBytesReserved = 16384;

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

    blockMidi.ensureSize (midiBytesReserved);
    pieceMidi.ensureSize (midiBytesReserved);
}

void MidiTrack::getNextMidiEvents (juce::MidiBuffer& buffer, int numSamples, float ratio)
{
    // An unprepared track has no rate to place notes with: it sends nothing and stays put.
    if (playState.load (std::memory_order_relaxed) != statePlaying || sampleRate <= 0.0 || numSamples <= 0)
        return;

    const auto start = position.load();
    const auto windowEnd = (juce::int64) start + (juce::int64) ((float) numSamples * ratio + 0.5f);

    if (trackLock.tryEnter())
    {
        if (noteList == nullptr)
        {
            trackLock.exit();
            return;
        }

        if (noteList->tryEnter())
        {
            if (! noteList->byStart.empty() && playState.load (std::memory_order_relaxed) == statePlaying)
                collectEvents (buffer, start, windowEnd, numSamples, ratio);

            noteList->exit();
        }
        else
        {
            ListLockoutReporter::noteLockedOut();
        }

        trackLock.exit();
    }

    // A seek that ran on another thread meanwhile keeps its position.
    auto expected = start;
    position.compare_exchange_strong (expected, toPosition (windowEnd));
}

void MidiTrack::collectEvents (juce::MidiBuffer& buffer, int start, juce::int64 windowEnd, int numSamples, float ratio)
{
    const auto& list = *noteList;
    const auto stamp = list.getChangeStamp();

    if (stamp != lastStamp || reseekPending.load())
    {
        reseekPending = false;
        lastStamp = stamp;
        const auto [on, off] = list.findPlayIndexes ((float) (start / sampleRate - timeOffset));
        nextNoteOn = on;
        nextNoteOff = off;
    }

    const auto sampleOf = [this] (float seconds) { return toSample ((double) seconds + timeOffset, sampleRate); };
    const auto offsetOf = [&] (juce::int64 sample)
    {
        const auto offset = (float) (sample - start) / ratio;
        return (int) juce::jlimit (0.0f, (float) (numSamples - 1), offset);
    };
    // A note that ends on or before the sample it starts on would get its note-off first
    // and then hang: such a note sends nothing at all.
    const auto hasLength = [&] (const NoteEvent& e) { return sampleOf (e.endTime) > sampleOf (e.startTime); };

    for (auto i = nextNoteOff.load(); i < (int) list.byEnd.size(); nextNoteOff = ++i)
    {
        const auto& e = *list.byEnd[(size_t) i];
        const auto s = sampleOf (e.endTime);

        if (s > windowEnd)
            break;

        if (hasLength (e))
        {
            const juce::uint8 bytes[] { 0x80, (juce::uint8) (e.pitch & 0x7F), velocityByte (e.loadVelocity()) };
            buffer.addEvent (bytes, 3, offsetOf (s));
        }
    }

    for (auto i = nextNoteOn.load(); i < (int) list.byStart.size(); nextNoteOn = ++i)
    {
        const auto& e = *list.byStart[(size_t) i];
        const auto s = sampleOf (e.startTime);

        if (s > windowEnd)
            break;

        if (hasLength (e))
        {
            // Velocity byte 0 would make the note-on a note-off: the quietest note plays at 1.
            const auto velocity = juce::jmax ((juce::uint8) 1, velocityByte (e.loadVelocity()));
            const juce::uint8 bytes[] { 0x90, (juce::uint8) (e.pitch & 0x7F), velocity };
            buffer.addEvent (bytes, 3, offsetOf (s));
        }
    }
}

void MidiTrack::renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio)
{
    auto& output = *info.buffer;
    blockMidi.clear();
    getNextMidiEvents (blockMidi, output.getNumSamples(), (float) ratio);

    const auto trackGain = gain.load (std::memory_order_relaxed) * playerGain;
    const float channelGains[2] {
        output.getNumChannels() == 1 ? trackGain : trackGain * panLeftGain.load (std::memory_order_relaxed),
        trackGain * panRightGain.load (std::memory_order_relaxed)
    };

    // Without a synth the events are dropped; without scratch (never prepared) nothing renders.
    if (synth == nullptr || scratch.getNumSamples() == 0 || info.numSamples <= 0)
        return;

    // The host may hand over more samples than it prepared for: render in scratch-sized pieces.
    const auto pieceSize = scratch.getNumSamples();

    for (int done = 0; done < info.numSamples; done += pieceSize)
    {
        const auto length = juce::jmin (pieceSize, info.numSamples - done);
        renderPiece (info, info.startSample + done, length, done == 0, done + length >= info.numSamples, channelGains);
    }
}

void MidiTrack::renderPiece (const juce::AudioSourceChannelInfo& info, int pieceStart, int pieceLength,
                             bool isFirstPiece, bool isLastPiece, const float (&channelGains)[2])
{
    // Events before the region go to its first sample and events after it to its last,
    // so no note-off is lost.
    pieceMidi.clear();

    for (const auto event : blockMidi)
    {
        const auto at = event.samplePosition;

        if ((at >= pieceStart || isFirstPiece) && (at < pieceStart + pieceLength || isLastPiece))
            pieceMidi.addEvent (event.data, event.numBytes, juce::jlimit (0, pieceLength - 1, at - pieceStart));
    }

    scratch.clear (0, pieceLength);
    synth->getSynthesiser().renderNextBlock (scratch, pieceMidi, 0, pieceLength);

    // Only the synth's left channel is used: the track is a mono source placed by the pan.
    for (int channel = 0; channel < juce::jmin (info.buffer->getNumChannels(), 2); ++channel)
        info.buffer->addFrom (channel, pieceStart, scratch, 0, 0, pieceLength, channelGains[channel]);
}
