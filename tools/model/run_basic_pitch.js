// Runs Spotify's basic-pitch (npm, TensorFlow.js on its pure-JS CPU backend;
// the wasm backend of tfjs 3.21 fails on this model's fill kernel) over 22,050 Hz mono float32 clips, for comparison only.
//   node run_basic_pitch.js IN.f32 OUT.json [IN.f32 OUT.json ...]
// writes [[start s, end s, MIDI pitch, amplitude], ...] per clip with the package's
// default note settings (onset 0.5, frame 0.3, minimum length 11 frames, melodia trick).
const fs = require('fs');
const path = require('path');
const tf = require('@tensorflow/tfjs');
const { BasicPitch, outputToNotesPoly, noteFramesToTime } = require('@spotify/basic-pitch');

function readF32(p) {
    const b = fs.readFileSync(p);
    return new Float32Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength));
}

// tfjs without tfjs-node cannot read file:// URLs: hand it the model from memory.
function modelFromDisk(dir) {
    const json = JSON.parse(fs.readFileSync(path.join(dir, 'model.json'), 'utf8'));
    const buffers = [];
    const specs = [];
    for (const group of json.weightsManifest) {
        for (const p of group.paths)
            buffers.push(fs.readFileSync(path.join(dir, p)));
        specs.push(...group.weights);
    }
    const all = Buffer.concat(buffers);
    return tf.loadGraphModel(tf.io.fromMemory({
        modelTopology: json.modelTopology, weightSpecs: specs,
        weightData: all.buffer.slice(all.byteOffset, all.byteOffset + all.byteLength),
        format: json.format, generatedBy: json.generatedBy, convertedBy: json.convertedBy,
    }));
}

async function main() {
    await tf.setBackend('cpu');
    await tf.ready();
    console.error('tfjs backend', tf.getBackend());
    const dir = path.join(path.dirname(require.resolve('@spotify/basic-pitch/package.json')), 'model');
    const bp = new BasicPitch(modelFromDisk(dir));
    const args = process.argv.slice(2);
    for (let i = 0; i + 1 < args.length; i += 2) {
        const frames = [], onsets = [];
        await bp.evaluateModel(readF32(args[i]), (f, o) => { frames.push(...f); onsets.push(...o); }, () => {});
        const notes = noteFramesToTime(outputToNotesPoly(frames, onsets, 0.5, 0.3, 11, true, null, null, true));
        fs.writeFileSync(args[i + 1], JSON.stringify(notes.map((n) =>
            [n.startTimeSeconds, n.startTimeSeconds + n.durationSeconds, n.pitchMidi, n.amplitude])));
    }
}

main().catch((e) => { console.error(e.stack); process.exit(1); });
