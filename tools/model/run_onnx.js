// Runs an exported note model in ONNX Runtime (default session options, like the plug-in)
// over raw float32 buffers already preprocessed as the plug-in does.
//   node run_onnx.js MODEL.onnx IN.f32 OUT_PREFIX [IN.f32 OUT_PREFIX ...]
// writes OUT_PREFIX.{onset,velocity,note}.f32 (88 x frames, frame fastest).
//   node run_onnx.js MODEL.onnx --bench SECONDS REPEATS
// prints the median run time for SECONDS of audio and the process's peak RSS.
const fs = require('fs');
const ort = require('onnxruntime-node');

function readF32(path) {
    const b = fs.readFileSync(path);
    return new Float32Array(b.buffer, b.byteOffset, b.byteLength / 4);
}

async function run(session, samples) {
    const feeds = {
        input: new ort.Tensor('float32', samples, [samples.length]),
        onset_thresh: new ort.Tensor('float32', Float32Array.from([0.1]), [1]),
    };
    return session.run(feeds);
}

async function main() {
    const args = process.argv.slice(2);
    const session = await ort.InferenceSession.create(args[0], { graphOptimizationLevel: 'extended' });
    if (args[1] === '--bench') {
        const seconds = parseFloat(args[2]);
        const repeats = parseInt(args[3] || '5', 10);
        const n = Math.round(seconds * 16000);
        const x = new Float32Array(n);
        for (let i = 0; i < n; ++i)
            x[i] = 0.5 * Math.sin(2 * Math.PI * 440 * i / 16000) * Math.exp(-(i % 16000) / 4000);
        const times = [];
        let frames = 0;
        for (let r = 0; r < repeats; ++r) {
            const t0 = process.hrtime.bigint();
            const out = await run(session, x);
            times.push(Number(process.hrtime.bigint() - t0) / 1e9);
            frames = out.onset.dims[2];
        }
        times.sort((a, b) => a - b);
        const status = fs.readFileSync('/proc/self/status', 'utf8');
        const hwm = /VmHWM:\s+(\d+) kB/.exec(status)[1];
        console.log(JSON.stringify({ seconds, frames, median_s: times[times.length >> 1],
                                     min_s: times[0], peak_rss_mb: parseInt(hwm, 10) / 1024 }));
        return;
    }
    for (let i = 1; i + 1 < args.length; i += 2) {
        const out = await run(session, readF32(args[i]));
        for (const name of ['onset', 'velocity', 'note']) {
            const t = out[name];
            if (t.dims.length !== 3 || t.dims[0] !== 1 || t.dims[1] !== 88)
                throw new Error(`unexpected ${name} shape ${t.dims}`);
            fs.writeFileSync(`${args[i + 1]}.${name}.f32`, Buffer.from(t.data.buffer, t.data.byteOffset, t.data.byteLength));
        }
    }
}

main().catch((e) => { console.error(e); process.exit(1); });
