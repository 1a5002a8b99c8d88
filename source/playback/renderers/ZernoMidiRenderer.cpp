#include "playback/renderers/ZernoMidiRenderer.h"

#include "model/Identifiers.h"

#include <cmath>
#include <limits>

namespace
{
const juce::String keySeparator ("|");

/** The host position as a player position: truncated toward zero, 0 before preparation
    or for a position that is not a number, saturated at the int range.
*/
int toPlayerPosition (double seconds, double rate) noexcept
{
    const auto samples = seconds * rate;

    if (rate <= 0.0 || std::isnan (samples))
        return 0;

    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, samples);
}

/** The time a track is at, in seconds; 0 while it has no sample rate. */
double trackSeconds (const MidiTrack& track) noexcept
{
    const auto rate = track.getSampleRate();
    return rate > 0.0 ? track.getPosition() / rate : 0.0;
}
} // namespace

ZernoMidiRenderer::ZernoMidiRenderer (PitchModel& pitchModel, SynthFactory* synthFactory, GroupFilter filter)
    : model (pitchModel),
      groupFilter (std::move (filter)),
      player (std::make_unique<ZernoMultiMidiTrackPlayer> (synthFactory))
{
    model.addListener (this);
}

ZernoMidiRenderer::~ZernoMidiRenderer()
{
    model.removeListener (this);
    player->clear();
    player.reset();
}

//==============================================================================
void ZernoMidiRenderer::renderNextBlock (juce::AudioBuffer<float>& buffer, double seconds, bool keepAudio)
{
    applyAudioSettings (buffer, keepAudio);

    if (! playMidi.load (std::memory_order_relaxed))
        return;

    const auto target = toPlayerPosition (seconds, player->getSampleRate());
    const auto distance = (juce::int64) target - (juce::int64) player->position.load();

    if (std::abs (distance) > resyncThreshold)
        resyncPending = true;

    // The target position is stored either way, so a re-seek skipped for a busy track
    // list would never be seen again: it stays pending until the list could be walked.
    if (resyncPending.load (std::memory_order_relaxed) && player->reseekActiveTracks (seconds))
        resyncPending = false;

    player->position = target;
    player->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, buffer.getNumSamples()));
}

void ZernoMidiRenderer::applyAudioSettings (juce::AudioBuffer<float>& buffer, bool keepAudio) noexcept
{
    const auto gain = audioGain.load (std::memory_order_relaxed);

    if (! keepAudio || ! playAudio.load (std::memory_order_relaxed) || gain == 0.0f)
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();

    // Only the first two channels are the track's stereo pair.
    if (gain != 1.0f)
        for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
            buffer.applyGain (channel, 0, numSamples, gain);

    if (buffer.getNumChannels() >= 2 && balance.getBalance() != 0.0f)
        balance.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

//==============================================================================
void ZernoMidiRenderer::syncGroupSettings (const juce::String& group)
{
    auto name = group;
    const auto index = model.findGroupIndex (name);

    if (index < 0)
        return;

    playAudio = model.getGroupBool (index, IDs::PlayAudio);
    audioGain = model.getGroupFloat (index, IDs::AudioPlayVol);
    balance.setBalance (model.getGroupFloat (index, IDs::AudioPlayPan));
    playMidi = model.getGroupBool (index, IDs::PlayMidi);

    // Through the listener callbacks, so the filter decides as for the model's own calls.
    midiVolChanged (name, model.getGroupFloat (index, IDs::MidiVol));
    midiPanChanged (name, model.getGroupFloat (index, IDs::MidiPan));
}

void ZernoMidiRenderer::addTrack (const juce::String& trackKey)
{
    if (player->getTrack (trackKey) != nullptr)
        return;

    auto track = std::make_shared<MidiTrack>();
    handOverNotes (trackKey, *track);

    // The synth is loaded before the track can play, so its lock is never contended here.
    if (auto* factory = player->getSynthFactory())
        track->setSynth (factory->createSynth ("piano"));

    player->addTrack (trackKey, track);
    player->setTrackActive (trackKey, true);

    juce::String group, layer;
    PitchModel::splitGroupKey (trackKey, group, layer);
    syncGroupSettings (group);
}

void ZernoMidiRenderer::refreshTrackNotes (const juce::String& group, const juce::String& layer)
{
    if (! groupFilter (group))
        return;

    const auto key = group + keySeparator + layer;

    if (auto track = player->getTrack (key))
        handOverNotes (key, *track);
}

void ZernoMidiRenderer::handOverNotes (const juce::String& trackKey, MidiTrack& track)
{
    if (const auto layer = model.getLayer (trackKey))
        track.setNotes (layer->notes, layer->playbackStart - layer->sourceStart, trackSeconds (track));
}

//==============================================================================
void ZernoMidiRenderer::groupRemoved (const juce::String& group)
{
    if (groupFilter (group))
        player->removeGroupTracks (group);
}

void ZernoMidiRenderer::layerAdded (const juce::String& group, const juce::String& source, double, double)
{
    if (groupFilter (group))
        addTrack (group + keySeparator + source);
}

void ZernoMidiRenderer::layerRemoved (const juce::String& group, const juce::String& source)
{
    if (groupFilter (group))
        player->removeTrack (group + keySeparator + source);
}

void ZernoMidiRenderer::layerNotesChanged (const juce::String& layerKey, bool, bool)
{
    // Only keys of accepted groups are ever in the map.
    if (auto track = player->getTrack (layerKey))
        handOverNotes (layerKey, *track);
}

void ZernoMidiRenderer::layerNotesFiltered (const juce::String& group, const juce::String& layerKey)
{
    // The model sends the whole layer key ("group|source"); the track key is built from the source.
    const auto source = layerKey.startsWith (group + keySeparator) ? layerKey.fromFirstOccurrenceOf (keySeparator, false, false)
                                                                   : layerKey;
    refreshTrackNotes (group, source);
}

void ZernoMidiRenderer::playAudioChanged (const juce::String& group, bool on)
{
    if (groupFilter (group))
        playAudio = on;
}

void ZernoMidiRenderer::playMidiChanged (const juce::String& group, bool on)
{
    if (groupFilter (group) && playMidi.load() != on)
        playMidi = on;
}

void ZernoMidiRenderer::midiVolChanged (const juce::String& group, float gain)
{
    if (! groupFilter (group))
        return;

    for (const auto& [key, track] : player->getTracks())
        track->gain = gain;
}

void ZernoMidiRenderer::midiPanChanged (const juce::String& group, float pan)
{
    if (! groupFilter (group))
        return;

    for (const auto& [key, track] : player->getTracks())
        track->setPan (pan);
}

void ZernoMidiRenderer::audioPlayVolChanged (const juce::String& group, float gain)
{
    if (groupFilter (group))
        audioGain = gain;
}

void ZernoMidiRenderer::audioPlayPanChanged (const juce::String& group, float pan)
{
    if (groupFilter (group))
        balance.setBalance (pan);
}
