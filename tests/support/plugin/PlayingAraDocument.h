/*
 * Builds a simulated ARA document with one region on the track "Keys" and binds an instance to it
 * as both playback and editor renderer. The region's notes are stored directly, so no analysis has
 * to run. process() then feeds the host's audio blocks through that instance.
 */
#pragma once

#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <cmath>

namespace testara
{
/** One track "Keys" in both renderers of a bound, prepared instance: 8 s of a tone with
    three long notes played through the sampler, and the on-screen keyboard holding a key
    on that track. */
struct PlayingAraDocument
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    PlayingAraDocument()
    {
        host.addMusicalContext();
        track = host.addRegionSequence ("Keys");
        source = host.addAudioSource (tone (8.0), rate);
        host.enableSamplesAccess (source, true);
        region = host.addPlaybackRegion (host.addAudioModification (source), track, 0.0, 8.0);

        // Three notes at pitches 60, 64 and 67 become the region's note layer, with an analysis
        // window of 0 s to 8 s.
        controller().storeRegionNoteLayer (controller().getRegionKey (region), "Keys",
                                           testnonara::clipResults (0.0, 8.0, { testnotes::noteAt (0.1f, 3.0f, 60),
                                                                                testnotes::noteAt (0.5f, 6.0f, 64),
                                                                                testnotes::noteAt (1.0f, 7.5f, 67) }));
        auto& model = controller().getPitchModel();
        juce::String trackName ("Keys");
        model.setPlayMidi (model.findGroupIndex (trackName), true);
        controller().selectKeyboardRegionSequence ("Keys");
        // Channel 1, key 72, velocity 0.8, held for the object's whole life.
        controller().getKeyboardState().noteOn (1, 72, 0.8f);

        // The && stops at the first failed step, and bound records whether binding and both
        // additions succeeded.
        bound = host.bind (instance, ara::PlugInInstanceRole::playbackRenderer | ara::PlugInInstanceRole::editorRenderer)
             && host.addToPlaybackRenderer (instance, region) && host.addToEditorRenderer (instance, track);
        // Stereo, 48 kHz, 256-sample blocks.
        host.prepare (instance, rate, blockSize, 2);
    }

    ~PlayingAraDocument() { host.release (instance); }

    ZernoDocumentController& controller() { return host.getSpecialisation<ZernoDocumentController>(); }

    /** The host's audio callback, which does not wait for the host's edits. */
    bool process (juce::AudioBuffer<float>& block, juce::int64 position, bool playing)
    {
        // When not playing, an empty position is passed, with no playing flag and no time.
        return instance.processBlockForARA (block, juce::AudioProcessor::Realtime::yes,
                                            playing ? playingAt (position) : juce::AudioPlayHead::PositionInfo());
    }

    static juce::AudioBuffer<float> tone (double seconds)
    {
        // 8 s at 48000 Hz gives 384000 samples.
        juce::AudioBuffer<float> audio (1, (int) (rate * seconds));

        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.3f * (float) std::sin (0.06 * i));

        return audio;
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ara::ARARegionSequence* track {};
    ara::ARAAudioSource* source {};
    ara::ARAPlaybackRegion* region {};
    Instance instance;
    bool bound = false;
};
} // namespace testara
