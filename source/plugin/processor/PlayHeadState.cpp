/*
 * Holds the audio thread's view of the transport in relaxed atomics and carries each change to the
 * message thread. update compares each new value with the stored one and posts only real changes
 * into a 64-slot ring. One asynchronous update drains the ring and turns changes into listener
 * calls. Loop points travel as quarters and become seconds only there, through the host's tempo
 * map. The message-thread setters send requests to the host through the document's playback
 * controller.
 */
#include "plugin/processor/PlayHeadState.h"

#include "platform/ara/ARADocument.h"
#include "platform/ara/DocumentController.h"
#include "platform/ara/TempoConverter.h"
#include "playback/capture/HostTime.h"

#include <bit>
#include <cmath>

namespace
{
// Puts both floats' bit patterns into one 64-bit word, end in the high half and start in the low,
// so that a range is stored and read as a single atomic value; start 1.0f and end 2.0f give
// 0x400000003F800000.
std::uint64_t packRange (PlayHeadState::LoopRange range) noexcept
{
    return (static_cast<std::uint64_t> (std::bit_cast<std::uint32_t> (range.end)) << 32)
         | std::bit_cast<std::uint32_t> (range.start);
}

// The reverse of packRange: the low 32 bits give start and the high 32 give end; a zero word gives
// {0, 0}.
PlayHeadState::LoopRange unpackRange (std::uint64_t bits) noexcept
{
    return { std::bit_cast<float> (static_cast<std::uint32_t> (bits)),
             std::bit_cast<float> (static_cast<std::uint32_t> (bits >> 32)) };
}
} // namespace

PlayHeadState::PlayHeadState() = default;

PlayHeadState::~PlayHeadState()
{
    cancelPendingUpdate();
}

void PlayHeadState::addListener (Listener* listener)
{
    listeners.add (listener);
}

void PlayHeadState::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

PlayHeadState::LoopRange PlayHeadState::getLoopRange() const noexcept
{
    return unpackRange (loopRangeBits.load (std::memory_order_relaxed));
}

void PlayHeadState::storeLoopRange (LoopRange range) noexcept
{
    loopRangeBits.exchange (packRange (range), std::memory_order_relaxed);
}

void PlayHeadState::resetTransportFlags() noexcept
{
    playing.store (false, std::memory_order_relaxed);
    looping.store (false, std::memory_order_relaxed);
}

void PlayHeadState::update (const std::optional<juce::AudioPlayHead::PositionInfo>& position, bool boundToAra) noexcept
{
    // With no position, both flags drop without a notification, while the play position and loop
    // points keep their last values.
    if (! position.has_value())
    {
        resetTransportFlags();
        return;
    }

    const auto nowPlaying = position->getIsPlaying();

    // exchange returns the previous flag, so only a real transition posts a change, and blocks
    // with a steady state queue nothing.
    if (playing.exchange (nowPlaying, std::memory_order_relaxed) != nowPlaying)
        post ({ ChangeKind::playing, nowPlaying });

    // Outside ARA the position is where the captures place the host's blocks.
    const auto time = boundToAra ? position->getTimeInSeconds() : getHostTimeSeconds (*position);

    // A time that is not a finite number is no position: the last one stays.
    if (const auto seconds = time.orFallback (0.0); std::isfinite (seconds))
        playPosition.store (seconds, std::memory_order_relaxed);

    if (! boundToAra)
        return;

    const auto nowLooping = position->getIsLooping();

    if (looping.exchange (nowLooping, std::memory_order_relaxed) != nowLooping)
        post ({ ChangeKind::looping, nowLooping });

    // Points with a non-finite end are ignored. A change is posted only when either end differs
    // from the stored quarters, so a steady loop queues nothing.
    if (const auto points = position->getLoopPoints(); points && std::isfinite (points->ppqStart) && std::isfinite (points->ppqEnd))
    {
        if (points->ppqStart != loopStartQuarters.load (std::memory_order_relaxed)
            || points->ppqEnd != loopEndQuarters.load (std::memory_order_relaxed))
        {
            loopStartQuarters.store (points->ppqStart, std::memory_order_relaxed);
            loopEndQuarters.store (points->ppqEnd, std::memory_order_relaxed);
            post ({ ChangeKind::loopPoints, false, points->ppqStart, points->ppqEnd });
        }
    }
}

void PlayHeadState::post (const Change& change) noexcept
{
    {
        // A full ring means the message thread has not run for dozens of transport
        // changes; the newest change is then dropped rather than waiting or allocating.
        const auto scope = changeFifo.write (1);

        // A single slot lies in only one of the two blocks, even when the write wraps; neither
        // block has room when the ring is full.
        if (scope.blockSize1 > 0)
            changes[static_cast<size_t> (scope.startIndex1)] = change;
        else if (scope.blockSize2 > 0)
            changes[static_cast<size_t> (scope.startIndex2)] = change;
        else
            return;
    }

    // Only once the change is committed, so the update always finds it.
    triggerAsyncUpdate();
}

void PlayHeadState::handleAsyncUpdate()
{
    // Only the changes that are ready at the start are drained; a change posted while listeners
    // run triggers a new update.
    for (auto ready = changeFifo.getNumReady(); ready > 0; --ready)
    {
        Change change;

        {
            const auto scope = changeFifo.read (1);
            // The read scope closes before deliver, so the slot is already free for the audio
            // thread while listeners run.
            change = changes[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        deliver (change);
    }
}

void PlayHeadState::deliver (const Change& change)
{
    switch (change.kind)
    {
        case ChangeKind::playing:
            listeners.call ([&] (Listener& l) { l.playStateChanged (change.flag); });
            break;
        case ChangeKind::looping:
            listeners.call ([&] (Listener& l) { l.loopStateChanged (change.flag); });
            break;
        case ChangeKind::loopPoints:
            convertLoopPoints (change.loopStartQuarters, change.loopEndQuarters);
            break;
    }
}

void PlayHeadState::convertLoopPoints (double startQuarters, double endQuarters)
{
    if (musicalContext == nullptr)
        return;

    const ara::HostTempoEntryReader tempoReader (musicalContext);

    // Without the host's tempo the quarters cannot be placed in time; a guessed
    // tempo would show the loop in the wrong place.
    if (! tempoReader.isValid() || tempoReader.getEventCount() == 0)
        return;

    const ara::TempoConverter converter (tempoReader);
    const auto start = static_cast<float> (converter.getTimeForQuarter (startQuarters));
    // The end is clamped to the start, so an end that maps earlier gives an empty range instead of
    // a reversed one: start 4.0 s and end 3.5 s become {4.0, 4.0}.
    const auto end = std::max (static_cast<float> (converter.getTimeForQuarter (endQuarters)), start);

    storeLoopRange ({ start, end });
    listeners.call ([&] (Listener& l) { l.loopRangeChanged (start, end); });
}

ara::ARAPlaybackController* PlayHeadState::getHostPlaybackController() const noexcept
{
    if (document == nullptr || document->getDocumentController() == nullptr)
        return nullptr;

    return document->getDocumentController()->getHostPlaybackController();
}

void PlayHeadState::setLooping (bool shouldLoop)
{
    // The check uses the stored flag, which only the host's reports change, so a request the host
    // has not yet answered can be sent again.
    if (shouldLoop == isLooping())
        return;

    if (auto* controller = getHostPlaybackController())
        controller->requestEnableCycle (shouldLoop);

    // Listeners hear the requested flag whether or not a controller took the request.
    listeners.call ([&] (Listener& l) { l.loopStateChanged (shouldLoop); });
}

void PlayHeadState::setLoopRange (float start, float end)
{
    const LoopRange range { start, end };

    // Floats are compared exactly, so only an identical range is skipped.
    if (range == getLoopRange())
        return;

    storeLoopRange (range);

    // Without a controller the range is stored, but no listener is told.
    if (auto* controller = getHostPlaybackController())
    {
        // A range whose end is not after its start switches cycling off. The host takes a start
        // and a length: 2.0 to 6.5 gives a length of 4.5.
        controller->requestEnableCycle (end > start);
        controller->requestSetCycleRange (static_cast<double> (start), static_cast<double> (end) - static_cast<double> (start));
        listeners.call ([&] (Listener& l) { l.loopRangeChanged (start, end); });
    }
}

void PlayHeadState::setPlayPosition (double seconds)
{
    // Compared with the position the audio thread last stored; this call never changes the stored
    // value.
    if (seconds == getPlayPosition())
        return;

    if (auto* controller = getHostPlaybackController())
        controller->requestSetPlaybackPosition (seconds);
}
