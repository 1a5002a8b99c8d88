#pragma once

#include "analysis/notes/Block2d.h"
#include "model/Identifiers.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/state/PitchDataRecord.h"
#include "support/NoteFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace testnonara
{
using Results = AAudioToPitch::OutputResults;

/** What the editor does when the user captures on a new track: the track with the
    "grand piano" model, played by the renderer, and a capture started into clipName in the
    capture folder. Returns the clip's file. */
inline juce::File startCaptureOnNewTrack (ZernoPluginProcessor& p, const juce::String& track, const juce::String& clipName)
{
    auto& state = *p.getNonAraGlobalState();
    auto& model = state.getPitchModel();
    auto& renderer = *p.getNonAraRenderer();

    state.addTrack (track);
    auto name = track;
    model.setPitchAlgoName (model.findGroupIndex (name), "grand piano", false);
    renderer.setGroupName (track);
    renderer.getMidiRenderer().syncGroupSettings (track);

    const auto clipFile = state.getClipFile (clipName);
    clipFile.getParentDirectory().createDirectory();
    p.startCapture (clipFile);
    return clipFile;
}

/** A clip's stored analysis as the collector makes it: a small "note" matrix, the notes
    (velocity 0.8, strength 1) and the clip's window. */
inline std::shared_ptr<Results> clipResults (double start, double length, std::initializer_list<NoteEvent> notes)
{
    auto r = std::make_shared<Results>();
    auto matrix = std::make_shared<Block2d<float>> (88, 8);
    matrix->getRow (40)[3] = 0.5f;
    r->activations["note"] = matrix;
    r->notes = std::make_shared<NoteEventList>();

    for (auto note : notes)
    {
        note.velocity = 0.8f;
        r->notes->insert (std::make_unique<NoteEvent> (note));
    }

    r->playbackStart = start;
    r->playbackEnd = start + length;
    r->sourceEnd = length;
    return r;
}

/** A quiet 220 Hz sine in one channel: audio that is quick to analyse. */
inline juce::AudioBuffer<float> quietSine (double seconds, double rate = 16000.0)
{
    juce::AudioBuffer<float> audio (1, (int) (seconds * rate));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));

    return audio;
}

/** Writes a 16-bit WAV of a quiet 220 Hz sine into the capture folder. */
inline juce::File writeClip (NonAraGlobalState& state, const juce::String& name, double seconds, double rate = 16000.0)
{
    const auto file = state.getClipFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    const auto audio = quietSine (seconds, rate);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    return file;
}

/** The state's bytes. */
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Writes states by hand in the framework's stream conventions. */
struct StateWriter
{
    StateWriter& text (const juce::String& s) { out.writeString (s); return *this; }
    StateWriter& int32 (int v) { out.writeInt (v); return *this; }
    StateWriter& songModel (const SongModelNonAra& model) { model.writeState (out); return *this; }
    StateWriter& record (const std::shared_ptr<Results>& r) { writePitchDataRecord (out, r); return *this; }
    StateWriter& bytes (const juce::MemoryBlock& b) { out.write (b.getData(), b.getSize()); return *this; }

    /** The "pluginState" tree's text and its NUL, as the processor begins a state. */
    StateWriter& tree()
    {
        out << juce::ValueTree (IDs::pluginState).toXmlString();
        out.writeByte (0);
        return *this;
    }

    juce::MemoryBlock finish() { out.flush(); return block; }

    juce::MemoryBlock block;
    juce::MemoryOutputStream out { block, false };
};

/** A processor prepared as a host would, playing the track "Capture". */
struct PreparedProcessor
{
    explicit PreparedProcessor (const juce::String& track = "Capture", double rate = 48000.0)
    {
        processor.prepareToPlay (rate, 512);
        state().addTrack (track);
        renderer().setGroupName (track);
        renderer().getMidiRenderer().syncGroupSettings (track);
    }

    NonAraGlobalState& state() { return *processor.getNonAraGlobalState(); }
    ZernoNonAraPlaybackRenderer& renderer() { return *processor.getNonAraRenderer(); }
    PitchModel& model() { return state().getPitchModel(); }

    int groupIndex (juce::String name = "Capture") { return model().findGroupIndex (name); }

    ZernoPluginProcessor processor;
};
} // namespace testnonara
