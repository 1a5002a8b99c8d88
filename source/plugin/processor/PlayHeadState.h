#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

namespace ara
{
class ARADocument;
class ARAMusicalContext;
class ARAPlaybackController;
} // namespace ara

/** The host transport as the editor sees it: playing and looping flags, the play position
    and the loop range, with listeners told of changes on the message thread.

    The audio thread writes the flags, the position and the loop points through update();
    the message thread reads them. Everything the audio thread shares is a relaxed atomic.
    A change seen on the audio thread is queued in a fixed ring and delivered by an
    asynchronous update, so the audio thread never allocates, and nothing queued can reach
    listeners after this object is gone.
*/
class PlayHeadState : private juce::AsyncUpdater
{
public:
    /** Loop range on the song timeline, in seconds. */
    struct LoopRange
    {
        float start = 0.0f;
        float end = 0.0f;

        bool operator== (const LoopRange&) const = default;
    };

    /** Told of transport changes; always called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void playStateChanged (bool /*playing*/) {}
        virtual void loopStateChanged (bool /*looping*/) {}
        virtual void loopRangeChanged (float /*start*/, float /*end*/) {}
    };

    PlayHeadState();
    ~PlayHeadState() override;

    /** Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The host's ARA document, through which transport requests reach the host, and the
        musical context whose tempo converts host loop points to seconds. Set by the ARA
        editor view on the message thread; null outside ARA hosts.
    */
    void setDocument (ara::ARADocument* newDocument) noexcept { document = newDocument; }
    ara::ARADocument* getDocument() const noexcept { return document; }
    void setMusicalContext (ara::ARAMusicalContext* context) noexcept { musicalContext = context; }
    ara::ARAMusicalContext* getMusicalContext() const noexcept { return musicalContext; }

    /** Any thread; real-time safe. */
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    bool isLooping() const noexcept { return looping.load (std::memory_order_relaxed); }
    double getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }
    LoopRange getLoopRange() const noexcept;

    /** Audio thread, from processBlock only: takes the host's position for this block
        (none when the host gave none). Outside ARA the play position is the block's host
        time as getHostTimeSeconds reads it. A time or loop points that are not finite
        numbers count as not given. Loop flag and loop points are followed only when bound
        to an ARA document. Real-time safe: a change is queued, never allocated.
    */
    void update (const std::optional<juce::AudioPlayHead::PositionInfo>& position, bool boundToAra) noexcept;

    /** Host side only: playing and looping become false without telling anyone (the
        transport is not running while the processor is being prepared or released).
    */
    void resetTransportFlags() noexcept;

    /** Message thread: asks the host to switch cycling and tells the listeners; the stored
        flag follows when the host reports it. Nothing when the flag already has this value.
    */
    void setLooping (bool shouldLoop);

    /** Message thread: stores a new loop range; with a host playback controller, asks the
        host to cycle over it and tells the listeners. Nothing when the range is unchanged.
    */
    void setLoopRange (float start, float end);

    /** Message thread: asks the host to move its play position there (ARA hosts only);
        the stored position follows with the host's next block.
    */
    void setPlayPosition (double seconds);

    /** Message thread: whether the host offers a playback controller, so that transport
        requests (looping, loop range, play position) reach it.
    */
    bool hasHostPlaybackController() const noexcept { return getHostPlaybackController() != nullptr; }

private:
    enum class ChangeKind : std::uint8_t
    {
        playing,
        looping,
        loopPoints
    };

    struct Change
    {
        ChangeKind kind = ChangeKind::playing;
        bool flag = false;
        double loopStartQuarters = 0.0;
        double loopEndQuarters = 0.0;
    };

    void post (const Change& change) noexcept;
    void handleAsyncUpdate() override;
    void deliver (const Change& change);
    void convertLoopPoints (double startQuarters, double endQuarters);
    ara::ARAPlaybackController* getHostPlaybackController() const noexcept;
    void storeLoopRange (LoopRange range) noexcept;

    static constexpr int changeCapacity = 64;

    ara::ARADocument* document = nullptr;
    ara::ARAMusicalContext* musicalContext = nullptr;

    std::atomic<bool> playing { false };
    std::atomic<bool> looping { false };
    std::atomic<double> playPosition { 0.0 };
    std::atomic<double> loopStartQuarters { 0.0 };
    std::atomic<double> loopEndQuarters { 0.0 };
    std::atomic<std::uint64_t> loopRangeBits { 0 };

    juce::AbstractFifo changeFifo { changeCapacity };
    std::array<Change, changeCapacity> changes {};

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadState)
};
