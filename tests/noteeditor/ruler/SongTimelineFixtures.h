#pragma once

#include "model/SongDataModelAra.h"
#include "model/SongModelNonAra.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/model/SongModelFixtures.h"

#include <memory>
#include <vector>

namespace noteeditortest
{
/** 4/4 at 120 bpm from bar 1 at 0 s; a captured song knows its bars up to 104 s. */
inline std::vector<TransportSnapshot> steadySnapshots()
{
    return { testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
             testsupport::snapshotAtBarStart (100.0, 200.0, 120.0, 4, 4, 51) };
}

/** One song in both song models, with tempo and meter changes:
    4/4 at 120 bpm from 0 s (bars of 2 s), 3/4 at 90 bpm from 4 s (bars of 2 s),
    6/8 at 60 bpm from 8 s (bars of 3 s). */
struct ChangingSong
{
    /** Bar starts in seconds, from the first bar. */
    static std::vector<double> barStarts() { return { 0.0, 2.0, 4.0, 6.0, 8.0, 11.0, 14.0, 17.0 }; }

    /** As the captured host transport: a snapshot at the first bar of each meter, and a
        later one, since a captured song knows its bars only up to its last snapshot. */
    static std::unique_ptr<SongDataModel> captured()
    {
        auto model = std::make_unique<SongModelNonAra>();
        model->addTransportSnapshots ({ testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                        testsupport::snapshotAtBarStart (4.0, 8.0, 90.0, 3, 4, 3),
                                        testsupport::snapshotAtBarStart (8.0, 14.0, 60.0, 6, 8, 5),
                                        testsupport::snapshotAtBarStart (17.0, 23.0, 60.0, 6, 8, 8) });
        return model;
    }

    /** As the host's musical context: the same tempo and meter maps. */
    std::unique_ptr<SongDataModel> fromHost()
    {
        auto* context = host.addMusicalContext ({ std::vector<ara::ARAContentTempoEntry> { { 0.0, 0.0 }, { 4.0, 8.0 }, { 8.0, 14.0 }, { 200.0, 206.0 } },
                                                  std::vector<ara::ARAContentBarSignature> { { 4, 4, 0.0 }, { 3, 4, 8.0 }, { 6, 8, 14.0 } },
                                                  std::nullopt });
        auto model = std::make_unique<SongDataModelAra>();
        model->selectMusicalContext (context);
        return model;
    }

    /** The captured model, then the host's. */
    std::vector<std::unique_ptr<SongDataModel>> bothModels()
    {
        std::vector<std::unique_ptr<SongDataModel>> models;
        models.push_back (captured());
        models.push_back (fromHost());
        return models;
    }

    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
};
/** A play-head state bound to an ARA host with a playback controller and a 120 bpm
    musical context, so transport requests reach the host and loop ranges come back. */
struct HostTransport
{
    HostTransport()
    {
        playHead.setMusicalContext (host.addMusicalContext ({ std::vector<ara::ARAContentTempoEntry> { { 0.0, 0.0 }, { 2.0, 4.0 } },
                                                              std::nullopt, std::nullopt }));
        playHead.setDocument (host.getDocument());
    }

    /** Reports the host's looping flag and loop points (quarters), as its audio thread
        would, and delivers the change. */
    void hostLoops (bool looping, double startQuarters = 0.0, double endQuarters = 0.0)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSeconds (0.0);
        info.setIsLooping (looping);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { startQuarters, endQuarters });
        playHead.update (info, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** Reports the host's transport running or stopped, and delivers the change. */
    void hostPlays (bool playing)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSeconds (0.0);
        info.setIsPlaying (playing);
        playHead.update (info, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** The host's requests so far, as text ("position 1.5", "cycle 1", "range 2 1"), cleared. */
    std::vector<juce::String> takeRequests()
    {
        // Up to 4 decimals, without trailing zeros.
        const auto number = [] (double value)
        {
            auto text = juce::String (value, 4);

            while (text.endsWithChar ('0'))
                text = text.dropLastCharacters (1);

            return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
        };

        std::vector<juce::String> texts;

        for (const auto& r : host.records.playbackRequests)
        {
            using Kind = SimulatedAraHostRecords::PlaybackRequestKind;
            texts.push_back (r.kind == Kind::setPlaybackPosition ? "position " + number (r.first)
                             : r.kind == Kind::enableCycle      ? "cycle " + number (r.first)
                                                                 : "range " + number (r.first) + " " + number (r.second));
        }

        host.records.playbackRequests.clear();
        return texts;
    }

    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry, SimulatedAraHost::Options { true, true } };
    PlayHeadState playHead;
};

/** Counts the loop switches a play-head state announces. */
struct LoopSwitchCounter : public PlayHeadState::Listener
{
    void loopStateChanged (bool) override { ++calls; }
    int calls = 0;
};

/** A host transport with a view of [0, visibleEnd] s of 100 s, over the steady song
    with a quarter-note snap grid: what the ruler and the loop markers work on. */
struct SteadySongTimeline : public HostTransport
{
    explicit SteadySongTimeline (double visibleEnd)
    {
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 0.0, visibleEnd });
        songModel.addTransportSnapshots (steadySnapshots());
        songModel.setSnapGrid ("1/4", 1.0, false);
    }

    ViewModel viewModel { &playHead };
    SongModelNonAra songModel;
};
} // namespace noteeditortest
