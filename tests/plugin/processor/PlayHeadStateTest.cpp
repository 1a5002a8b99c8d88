/*
 * Tests PlayHeadState, which takes the host's position for each block through update() and tells
 * listeners about play, loop and range changes later, from the message loop. The second argument
 * of update() says whether the state is bound to ARA. Only when bound does it follow the host's
 * loop, turning loop points in quarters into seconds through the musical context's tempo. The
 * setters send requests to the simulated ARA host's playback controller, whose records the tests
 * read back. AraTransport wires a state to such a host, and RecordingPlayHeadListener turns each
 * callback into text so that order and values can be checked with ElementsAre.
 */
#include "plugin/processor/PlayHeadState.h"

#include "support/MessageLoop.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using Request = SimulatedAraHostRecords::PlaybackRequestKind;

struct RecordingPlayHeadListener : PlayHeadState::Listener
{
    std::vector<juce::String> calls;

    void playStateChanged (bool playing) override { calls.push_back ("play " + juce::String (playing ? 1 : 0)); }
    void loopStateChanged (bool looping) override { calls.push_back ("loop " + juce::String (looping ? 1 : 0)); }
    void loopRangeChanged (float start, float end) override
    {
        // Three decimals, so a range of 1.0f to 2.0f reads "range 1.000 2.000".
        calls.push_back ("range " + juce::String (start, 3) + " " + juce::String (end, 3));
    }
};

juce::AudioPlayHead::PositionInfo positionAt (double seconds, bool playing)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSeconds (seconds);
    info.setIsPlaying (playing);
    return info;
}

// Loop points are in quarter notes, while the time stays at 1.0 s and playing; this is why later
// tests expect the position to stay at 1.0.
juce::AudioPlayHead::PositionInfo loopingPosition (double startQuarters, double endQuarters, bool looping = true)
{
    auto info = positionAt (1.0, true);
    info.setIsLooping (looping);
    info.setLoopPoints (juce::AudioPlayHead::LoopPoints { startQuarters, endQuarters });
    return info;
}

/** An ARA host with a playback controller and, on request, a 120 bpm musical context. */
struct AraTransport
{
    explicit AraTransport (bool withTempo = true)
    {
        // Without tempo the state gets no musical context at all, as
        // LoopPointsWithoutTempoOrContextLeaveTheRange needs.
        if (withTempo)
        {
            SimulatedMusicalContent content;
            // Quarter 4 falls at 2 s, so the tempo is 120 bpm and quarters 2 and 4 map to 1 s and
            // 2 s.
            content.tempoEntries = std::vector<ara::ARAContentTempoEntry> { { 0.0, 0.0 }, { 2.0, 4.0 } };
            state.setMusicalContext (host.addMusicalContext (content));
        }

        state.setDocument (host.getDocument());
        state.addListener (&listener);
    }

    // The listener member is destroyed before the state, so it must be removed here, while the
    // state still holds its pointer.
    ~AraTransport() { state.removeListener (&listener); }

    std::vector<Request> requestKinds() const
    {
        std::vector<Request> kinds;

        for (const auto& r : host.records.playbackRequests)
            kinds.push_back (r.kind);

        return kinds;
    }

    // Declared before host because host is built from it, and members are initialised in
    // declaration order.
    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry, SimulatedAraHost::Options { true, true } };
    PlayHeadState state;
    RecordingPlayHeadListener listener;
};
} // namespace

TEST (PlayHeadState, FollowsTheHostAndTellsListenersOnTheMessageThread)
{
    PlayHeadState state;
    RecordingPlayHeadListener listener;
    state.addListener (&listener);

    // false: not bound to ARA. The flag is set at once, but the notice waits for the message loop.
    state.update (positionAt (2.5, true), false);
    EXPECT_TRUE (state.isPlaying());
    EXPECT_EQ (state.getPlayPosition(), 2.5);
    EXPECT_TRUE (listener.calls.empty()) << "listeners are called later, from the message loop";

    state.update (positionAt (2.6, true), false);
    state.update (positionAt (2.7, false), false);
    // Four updates give only two notices: 2.6 leaves playing unchanged, and the empty position
    // stops play only once.
    state.update (juce::AudioPlayHead::PositionInfo {}, false); // no time: position 0

    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return listener.calls.size() >= 2; }));
    support::pumpMessagesFor (20);
    EXPECT_THAT (listener.calls, testing::ElementsAre ("play 1", "play 0"));
    EXPECT_EQ (state.getPlayPosition(), 0.0);

    state.removeListener (&listener);
}

// Outside ARA the play position is the block's host time: in a pre-roll whose time the
// VST3 client reports as 0, the playhead stands before the song's start, where the
// captured timeline has it. An ARA host's time is taken as given.
TEST (PlayHeadState, OutsideAraThePlayPositionIsTheHostTime)
{
    auto preRoll = positionAt (0.0, true);
    // At 120 bpm a quarter lasts 0.5 s, so -0.074 quarters is -0.037 s before the song's start.
    preRoll.setPpqPosition (-0.074);
    preRoll.setBpm (120.0);

    PlayHeadState state;
    state.update (preRoll, false);
    EXPECT_NEAR (state.getPlayPosition(), -0.037, 1.0e-12);

    // Bound to ARA, the reported time of 0 is used as it stands.
    state.update (preRoll, true);
    EXPECT_EQ (state.getPlayPosition(), 0.0);
}

TEST (PlayHeadState, NoPositionStopsWithoutNotice)
{
    PlayHeadState state;
    RecordingPlayHeadListener listener;
    state.addListener (&listener);

    // The listener is flushed first, so only what nullopt causes is left to check.
    state.update (loopingPosition (0.0, 4.0), true);
    support::pumpMessagesFor (20);
    listener.calls.clear();

    state.update (std::nullopt, true);
    EXPECT_FALSE (state.isPlaying());
    EXPECT_FALSE (state.isLooping());
    EXPECT_EQ (state.getPlayPosition(), 1.0) << "the position is kept";
    support::pumpMessagesFor (20);
    EXPECT_TRUE (listener.calls.empty());

    state.removeListener (&listener);
}

TEST (PlayHeadState, TimesAndLoopPointsThatAreNoFiniteNumbersAreNoPosition)
{
    AraTransport t;
    t.state.update (loopingPosition (0.0, 4.0), true);
    // Quarters 0 to 4 at 120 bpm give the range 0 s to 2 s.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return t.state.getLoopRange().end > 0.0f; }));
    t.listener.calls.clear();

    constexpr auto infinity = std::numeric_limits<double>::infinity();

    for (const auto odd : { std::numeric_limits<double>::quiet_NaN(), infinity, -infinity })
    {
        // A non-finite time leaves the position at 1.0, yet the playing and looping flags still
        // change nothing, so no notice follows.
        auto atOddTime = loopingPosition (0.0, 4.0);
        atOddTime.setTimeInSeconds (odd);
        t.state.update (atOddTime, true);
        EXPECT_EQ (t.state.getPlayPosition(), 1.0) << odd;
        EXPECT_TRUE (t.state.isPlaying()) << odd << ": the flags still follow the host";

        // Neither non-finite loop point may change the range, which stays at 0 to 2 s.
        t.state.update (loopingPosition (odd, 8.0), true);
        t.state.update (loopingPosition (2.0, odd), true);
    }

    support::pumpMessagesFor (20);
    EXPECT_TRUE (t.listener.calls.empty());
    EXPECT_EQ (t.state.getLoopRange(), (PlayHeadState::LoopRange { 0.0f, 2.0f }));
}

TEST (PlayHeadState, PendingChangesNeverReachADestroyedState)
{
    RecordingPlayHeadListener listener;

    {
        PlayHeadState state;
        state.addListener (&listener);
        // The notice is queued, but the state is gone before the loop is pumped, so it must not
        // reach the listener.
        state.update (positionAt (0.0, true), false);
    }

    support::pumpMessagesFor (30);
    EXPECT_TRUE (listener.calls.empty());
}

TEST (PlayHeadState, LoopIsFollowedOnlyWhenBoundToAra)
{
    AraTransport t;

    // Unbound, the looping flag is ignored and only the play change is reported.
    t.state.update (loopingPosition (2.0, 4.0), false);
    support::pumpMessagesFor (20);
    EXPECT_FALSE (t.state.isLooping());
    EXPECT_THAT (t.listener.calls, testing::ElementsAre ("play 1"));
    t.listener.calls.clear();

    // Bound: 120 bpm, so quarters 2 and 4 are 1 s and 2 s.
    t.state.update (loopingPosition (2.0, 4.0), true);
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return t.listener.calls.size() >= 2; }));
    EXPECT_THAT (t.listener.calls, testing::ElementsAre ("loop 1", "range 1.000 2.000"));
    EXPECT_EQ (t.state.getLoopRange(), (PlayHeadState::LoopRange { 1.0f, 2.0f }));
    t.listener.calls.clear();

    // Unchanged points, and NaN points, change nothing; an end before the start is
    // raised to the start.
    t.state.update (loopingPosition (2.0, 4.0), true);
    // A NaN start is ignored, not taken as 0.
    t.state.update (loopingPosition (std::nan (""), 4.0), true);
    // Quarter 6 is 3 s and quarter 2 is 1 s. The end is raised to the start, which gives the one
    // notice "range 3.000 3.000".
    t.state.update (loopingPosition (6.0, 2.0), true);
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return ! t.listener.calls.empty(); }));
    support::pumpMessagesFor (20);
    EXPECT_THAT (t.listener.calls, testing::ElementsAre ("range 3.000 3.000"));
}

TEST (PlayHeadState, LoopPointsWithoutTempoOrContextLeaveTheRange)
{
    for (const bool withContext : { false, true })
    {
        AraTransport t (false);

        if (withContext)
            t.state.setMusicalContext (t.host.addMusicalContext ({}));

        t.state.update (loopingPosition (2.0, 4.0), true);
        support::pumpMessagesFor (30);
        // Without a tempo the looping flag is still followed, but no range is derived.
        EXPECT_THAT (t.listener.calls, testing::ElementsAre ("play 1", "loop 1")) << withContext;
        EXPECT_EQ (t.state.getLoopRange(), PlayHeadState::LoopRange {});
    }
}

TEST (PlayHeadState, RequestsGoToTheHostPlaybackController)
{
    AraTransport t;

    // The position is already 0, so no request is sent; only 4.5 reaches the host.
    t.state.setPlayPosition (0.0); // already there
    t.state.setPlayPosition (4.5);
    EXPECT_EQ (t.state.getPlayPosition(), 0.0) << "the host's next block moves it";

    t.state.setLooping (false); // already off
    t.state.setLooping (true);
    // The flag changes only when a later host block reports it.
    EXPECT_FALSE (t.state.isLooping());

    // A first loop range switches cycling on (derived from the new range).
    t.state.setLoopRange (1.0f, 3.0f);
    // Repeating the same range sends nothing.
    t.state.setLoopRange (1.0f, 3.0f);
    t.state.setLoopRange (2.0f, 2.0f);

    EXPECT_THAT (t.requestKinds(), testing::ElementsAre (Request::setPlaybackPosition, Request::enableCycle,
                                                         Request::enableCycle, Request::setCycleRange,
                                                         Request::enableCycle, Request::setCycleRange));
    // For setCycleRange, first is the start and second the length: (1, 3) gives 1.0 and 2.0.
    const auto& r = t.host.records.playbackRequests;
    EXPECT_EQ (r[0].first, 4.5);
    EXPECT_EQ (r[1].first, 1.0);
    EXPECT_EQ (r[2].first, 1.0);
    EXPECT_EQ (r[3].first, 1.0);
    EXPECT_EQ (r[3].second, 2.0);
    EXPECT_EQ (r[4].first, 0.0) << "an empty range switches cycling off";

    // These calls arrive with no message pump in this test, so the setters report to listeners
    // directly.
    EXPECT_THAT (t.listener.calls, testing::ElementsAre ("loop 1", "range 1.000 3.000", "range 2.000 2.000"));
}

TEST (PlayHeadState, WithoutAHostControllerARangeIsOnlyStored)
{
    PlayHeadState state;
    RecordingPlayHeadListener listener;
    state.addListener (&listener);

    state.setLoopRange (1.0f, 2.0f);
    state.setPlayPosition (3.0);
    state.setLooping (true);

    // With no playback controller the range is kept locally, but the play position stays at 0.0.
    EXPECT_EQ (state.getLoopRange(), (PlayHeadState::LoopRange { 1.0f, 2.0f }));
    EXPECT_EQ (state.getPlayPosition(), 0.0);
    EXPECT_THAT (listener.calls, testing::ElementsAre ("loop 1"));

    state.removeListener (&listener);
}
