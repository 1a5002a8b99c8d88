#pragma once

#include "plugin/ara/ZernoAraFactory.h"
#include "plugin/ara/ZernoDocumentController.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"

#include "support/MessageLoop.h"
#include "support/TestPaths.h"
#include "support/ara/SimulatedAraHost.h"

#include <optional>

namespace testara
{
inline const juce::File examples = testsupport::examplesDirectory();
inline const juce::File clips = testsupport::sourceDirectory().getChildFile ("tests/analysis/clips");

/** A plug-in instance as the host binds it. */
struct Instance : public ara::AudioProcessorARAExtension {};

inline juce::AudioPlayHead::PositionInfo playingAt (juce::int64 sample)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    position.setTimeInSamples (sample);
    return position;
}

using Notes = std::vector<ara::ARAContentNote>;

/** A document of the plug-in's own controller: two region sequences ("Piano" and
    "Clip|Two", whose track is "ClipTwo") over two sources with sample access (the piano
    example, or a second rendered clip when it should be quick, and a rendered clip), and
    three regions: the first source from 0 s in Piano, the clip at 2 s in ClipTwo, and
    1 s to 4 s of the first source again at 10 s in ClipTwo. */
struct PianoDocument
{
    explicit PianoDocument (bool withRegions = true, bool quick = false)
    {
        host.addMusicalContext();
        piano = host.addRegionSequence ("Piano");
        clipTrack = host.addRegionSequence ("Clip|Two");
        pianoSource = host.addAudioSourceFromFile (quick ? clips.getChildFile ("general.wav") : examples.getChildFile ("piano-example.flac"));
        clipSource = host.addAudioSourceFromFile (clips.getChildFile ("grand piano.wav"));
        pianoModification = host.addAudioModification (pianoSource);
        clipModification = host.addAudioModification (clipSource);
        host.enableSamplesAccess (pianoSource, true);
        host.enableSamplesAccess (clipSource, true);

        if (withRegions)
            addRegions();
    }

    void addRegions()
    {
        pianoRegion = host.addPlaybackRegion (pianoModification, piano, 0.0, 8.0);
        clipRegion = host.addPlaybackRegion (clipModification, clipTrack, 2.0, 4.0);
        repeatRegion = host.addPlaybackRegion (pianoModification, clipTrack, 10.0, 3.0);
        host.updatePlaybackRegion (repeatRegion, [] (auto& p) { p.startInModificationTime = 1.0; });
    }

    ZernoDocumentController& controller() { return host.getSpecialisation<ZernoDocumentController>(); }
    PitchModel& model() { return controller().getPitchModel(); }

    /** Runs the message loop and the host's model updates until every analysis is
        collected and the collection timer has stopped. */
    bool analyseAll (int timeoutMs = 120000)
    {
        return support::pumpMessagesUntil ([&]
        {
            host.notifyModelUpdates();
            return ! controller().hasQueuedOrRunningTasks() && ! controller().isCollectionTimerRunning();
        }, timeoutMs);
    }

    std::optional<Notes> notesOf (ara::ARAPlaybackRegion* region, const ara::ARAContentTimeRange* range = nullptr)
    {
        return host.readPlaybackRegionContent<ara::ARAContentNote> (region, ara::ARAContentType::notes, range);
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ara::ARARegionSequence* piano {};
    ara::ARARegionSequence* clipTrack {};
    ara::ARAAudioSource* pianoSource {};
    ara::ARAAudioSource* clipSource {};
    ara::ARAAudioModification* pianoModification {};
    ara::ARAAudioModification* clipModification {};
    ara::ARAPlaybackRegion* pianoRegion {};
    ara::ARAPlaybackRegion* clipRegion {};
    ara::ARAPlaybackRegion* repeatRegion {};
};

/** An editor registered with the document, as the ARA view registers it. */
struct OpenEditor
{
    explicit OpenEditor (ZernoDocumentController& c) : controller (c) { controller.addEditor (&editor); }
    ~OpenEditor() { controller.removeEditor (&editor); }

    ZernoDocumentController& controller;
    ZernoPluginProcessor processor;
    ZernoEditor editor { processor };
};
} // namespace testara
