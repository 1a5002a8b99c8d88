"""The note model: raw 16 kHz samples in, onset / velocity / note activations out.

Front end: fixed-weight strided convolutions computing two log-frequency magnitude
spectrograms (3 bins per semitone, hop 384, window centred on the middle of each
hop): one with windows up to 2048 samples (short, for timing), one whose low
octaves (below about 400 Hz) come from a 4x decimated signal with windows up to
8192 samples at 16 kHz, so neighbouring bass pitches separate. Both are
harmonically stacked; a small 2-D CNN pools them to one row per semitone. Dilated
temporal convolutions give every pitch about 1.5 s of context each way, and so does
the cross-pitch head; the note head also sees the onset activations.

Architectures (ARCHS, by name) differ in the width of the cross-pitch head and in
residual convolutions across each pitch's octave, twelfth, fifth and two octaves;
all see 3.4 s each way.
"""
import math

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

SR = 16000
HOP = 384
WIN = 2048
BINS_PER_SEMITONE = 3
N_BINS = 96 * BINS_PER_SEMITONE          # MIDI 20.67 .. 116.67; row p is centred on bin 3p+1
PAD_LEFT = WIN // 2 - HOP // 2           # window centre lands on sample 384 f + 192
PAD_RIGHT = WIN - PAD_LEFT - 1           # gives ceil(n / 384) frames
HARMONICS = [0.5, 1, 2, 3, 4, 5, 6]
DECIMATION = 4
LOW_RATE = SR // DECIMATION
LOW_HOP = HOP // DECIMATION
Q = 1.0 / (2 ** (1.0 / (12 * BINS_PER_SEMITONE)) - 1)
# Bins whose full constant-Q window is longer than WIN at 16 kHz get the long-window plane.
N_LOW = sum(1 for b in range(N_BINS) if Q * SR / (440.0 * 2 ** ((21 + (b - 1) / 3 - 69) / 12)) > WIN)
# The decimator (two 4-sample means) centres output j on input sample 4 j + 3, so the
# long windows are centred on the same instants as the short ones (to a quarter sample).
LOW_PAD_LEFT = WIN // 2 - (HOP // 2 - 3) // DECIMATION
LOW_PAD_RIGHT = WIN
CONTEXT_DILATIONS = [1, 2, 4, 8, 16, 32]   # receptive field +-63 frames (1.5 s)
NOTE_DILATIONS = [1, 2, 4, 8]
# ch: pitch feature channels; local: hidden channels of the per-pitch head; dense: channels
# of the cross-pitch head; intervals: residual convolutions over pitch - d, pitch, pitch + d
# (no wider in time, so the receptive field stays within the runner's seam margin).
ARCHS = {
    "base": dict(ch=16, local=32, dense=128, intervals=[]),
    "wide": dict(ch=16, local=32, dense=256, intervals=[12, 19, 7, 24]),
}


def bin_hz(b):
    return 440.0 * 2 ** ((21 + (b - 1) / BINS_PER_SEMITONE - 69) / 12)


def kernels_for(rate, bins):
    t = np.arange(WIN) - WIN / 2
    kernels = np.zeros((2 * len(bins), 1, WIN), np.float32)
    for i, b in enumerate(bins):
        f = bin_hz(b)
        n = min(WIN, int(round(Q * rate / f)))
        w = np.zeros(WIN)
        s = WIN // 2 - n // 2
        w[s:s + n] = np.hanning(n)
        w /= w.sum()
        kernels[i, 0] = w * np.cos(2 * np.pi * f * t / rate)
        kernels[len(bins) + i, 0] = w * np.sin(2 * np.pi * f * t / rate)
    return torch.from_numpy(kernels)


def frontend_kernels():
    return kernels_for(SR, range(N_BINS))


def low_kernels():
    return kernels_for(LOW_RATE, range(N_LOW))


class ConvBN(nn.Sequential):
    def __init__(self, cin, cout, k, stride=(1, 1), dilation=(1, 1)):
        super().__init__(nn.Conv2d(cin, cout, k, stride=stride, dilation=dilation, bias=False),
                         nn.BatchNorm2d(cout), nn.ReLU())


class TemporalBlock(nn.Module):
    """Residual dilated convolution along time (or across pitch); starts as the identity
    (zero output layer)."""

    def __init__(self, ch, dilation, conv=nn.Conv2d, across_pitch=False):
        super().__init__()
        two_d = conv is nn.Conv2d
        if across_pitch:
            k, d, p = (1, 3), (1, dilation), (0, dilation)
        else:
            k, d, p = ((3, 1), (dilation, 1), (dilation, 0)) if two_d else (3, dilation, dilation)
        self.conv = conv(ch, ch, k, dilation=d, padding=p, bias=False)
        self.bn = (nn.BatchNorm2d if two_d else nn.BatchNorm1d)(ch)
        self.out = conv(ch, ch, 1)
        nn.init.zeros_(self.out.weight)
        nn.init.zeros_(self.out.bias)

    def forward(self, x):
        return x + self.out(F.relu(self.bn(self.conv(x))))


class NoteModel(nn.Module):
    def __init__(self, arch="base"):
        super().__init__()
        self.arch = arch
        a = ARCHS[arch]
        ch = a["ch"]
        self.register_buffer("kernels", frontend_kernels())
        self.register_buffer("low_kernels", low_kernels())
        self.norm = nn.BatchNorm2d(2)
        self.shifts = [int(round(36 * math.log2(h))) for h in HARMONICS]
        hs = len(HARMONICS)
        self.conv_a = ConvBN(2 * hs, ch, (3, 9), stride=(1, 3))
        self.conv_b = ConvBN(ch, ch, (3, 3))
        self.conv_c = ConvBN(ch, ch, (3, 3), dilation=(2, 1))
        self.context = nn.Sequential(*[TemporalBlock(ch, d) for d in CONTEXT_DILATIONS])
        self.intervals = nn.Sequential(*[TemporalBlock(ch, d, across_pitch=True) for d in a["intervals"]])
        self.local = nn.Sequential(nn.Conv2d(ch, a["local"], (5, 1), padding=(2, 0)), nn.ReLU(),
                                   nn.Conv2d(a["local"], 3, 1))
        self.dense = nn.Sequential(nn.Conv1d(ch * 88, a["dense"], 3, padding=1), nn.ReLU(),
                                   nn.Conv1d(a["dense"], 3 * 88, 1))
        self.global_context = nn.Sequential(*[TemporalBlock(a["dense"], d, nn.Conv1d) for d in CONTEXT_DILATIONS])
        self.note_in = nn.Conv2d(ch + 1, ch, (3, 1), padding=(1, 0))
        self.note_blocks = nn.Sequential(*[TemporalBlock(ch, d) for d in NOTE_DILATIONS])
        self.note_out = nn.Conv2d(ch, 1, 1)
        nn.init.zeros_(self.note_out.weight)
        nn.init.zeros_(self.note_out.bias)
        # Output calibration of the onset logits, set at export: onset = sigmoid(a * logit + b),
        # and of the note logits, which decide where the decoder ends a note.
        self.register_buffer("onset_scale", torch.ones(1))
        self.register_buffer("onset_bias", torch.zeros(1))
        self.register_buffer("note_bias", torch.zeros(1))

    def spectrogram(self, x):
        """x: [B, n] -> log magnitudes [B, 2, T, N_BINS] with T = ceil(n / 384): the
        short-window plane and the plane whose low bins have the long windows."""
        x = x.unsqueeze(1)
        z = F.conv1d(F.pad(x, (PAD_LEFT, PAD_RIGHT)), self.kernels, stride=HOP)
        short = self.magnitude(z, N_BINS)
        low = F.avg_pool1d(F.avg_pool1d(F.pad(x, (0, 8)), 4, 1), DECIMATION, DECIMATION)
        zl = F.conv1d(F.pad(low, (LOW_PAD_LEFT, LOW_PAD_RIGHT)), self.low_kernels, stride=LOW_HOP)
        long_low = self.magnitude(zl, N_LOW)[..., :short.shape[2], :]
        long = torch.cat([long_low, short[..., N_LOW:]], -1)
        return torch.cat([short, long], 1)

    @staticmethod
    def magnitude(z, bins):
        re, im = z[:, :bins], z[:, bins:]
        mag = torch.sqrt(re * re + im * im + 1e-12)
        return torch.log(mag * 1000.0 + 1.0).transpose(1, 2).unsqueeze(1)

    def stack(self, s):
        width = s.shape[-1]
        planes = []
        for sh in self.shifts:
            if sh >= 0:
                planes.append(F.pad(s[..., sh:], (0, sh)))
            else:
                planes.append(F.pad(s[..., :width + sh], (-sh, 0)))
        return torch.cat(planes, 1)

    def features(self, h):
        """Pitch features [B, ch, T, 88] from the stacked planes."""
        h = self.conv_a(F.pad(h, (3, 5, 1, 1)))
        h = self.conv_b(F.pad(h, (1, 1, 1, 1)))
        h = self.conv_c(F.pad(h, (1, 1, 2, 2)))
        return h[..., :88]

    def heads(self, h, local):
        """Logits [B, 3, 88, T] (note, onset, velocity) from pitch features with context
        and the per-pitch head's output local [B, 3, 88, T]."""
        b, c, t, p = h.shape
        g = F.relu(self.dense[0](h.permute(0, 1, 3, 2).reshape(b, c * p, t)))
        g = self.global_context(g)
        lg = local + self.dense[2](g).reshape(b, 3, 88, t)
        onset = torch.sigmoid(lg[:, 1]).detach().transpose(1, 2).unsqueeze(1)   # [B, 1, T, 88]
        n = F.relu(self.note_in(torch.cat([h, onset], 1)))
        n = self.note_out(self.note_blocks(n))[:, 0].transpose(1, 2)             # [B, 88, T]
        return torch.cat([lg[:, :1] + n.unsqueeze(1), lg[:, 1:]], 1)

    def logits(self, spectrogram):
        """spectrogram [B, 2, T, N_BINS] -> logits [B, 3, 88, T] (note, onset, velocity)."""
        h = self.intervals(self.context(self.features(self.stack(self.norm(spectrogram)))))
        return self.heads(h, self.local(h).permute(0, 1, 3, 2))

    def forward_train(self, x):
        return self.logits(self.spectrogram(x))

    def forward(self, x, onset_thresh):
        """Export signature: x [n] samples, onset_thresh [1] -> three [1, 88, T] outputs."""
        return outputs(self.logits(self.spectrogram(x.unsqueeze(0))), self.onset_scale, self.onset_bias,
                       self.note_bias, onset_thresh)


def outputs(lg, onset_scale, onset_bias, note_bias, onset_thresh):
    note = torch.sigmoid(lg[:, 0] + note_bias)
    onset = torch.sigmoid(lg[:, 1] * onset_scale + onset_bias)
    # The runner always feeds 0.1. Values at or below it start no note, so scaling them
    # down changes no decoded note; it keeps the input a real part of the graph.
    onset = torch.where(onset > onset_thresh, onset, onset * 0.5)
    velocity = torch.sigmoid(lg[:, 2])
    return onset, velocity, note


def warm_start(net, state):
    """Loads the weights of an earlier or narrower model. A single-plane model's first
    convolution goes to the short-window plane (the long-window plane starts at zero
    weight). A narrower model's weights fill the first channels of each layer; the new
    channels start with their own initialisation and zero weight into the old ones, so
    the wider model computes what the narrower one did. New layers keep their identity
    start. Returns the names of the tensors that had nothing to start from."""
    state = dict(state)
    w = state.get("conv_a.0.weight")
    if w is not None and w.shape[1] == len(HARMONICS):
        neww = torch.zeros(w.shape[0], 2 * len(HARMONICS), *w.shape[2:])
        neww[:, 0::2] = w
        state["conv_a.0.weight"] = neww
    for k in ("weight", "bias", "running_mean", "running_var"):
        v = state.get(f"norm.{k}")
        if v is not None and v.numel() == 1:
            state[f"norm.{k}"] = v.repeat(2)
    w = state.get("note_in.weight")
    ch = net.note_in.out_channels
    if w is not None and w.shape[1] != ch + 1:
        # Its last input is the onset activation: it stays the last.
        state["note_in.weight"] = torch.cat([w[:, :-1], torch.zeros(w.shape[0], ch - w.shape[1] + 1, *w.shape[2:]),
                                             w[:, -1:]], 1)
    own = net.state_dict()
    missing = []
    for k, v in own.items():
        old = state.get(k)
        if old is None or old.dim() != v.dim() or any(a > b for a, b in zip(old.shape, v.shape)):
            missing.append(k)
            continue
        v = v.clone()
        if v.dim() >= 2:
            v[:old.shape[0], old.shape[1]:] = 0
        v[tuple(slice(0, n) for n in old.shape)] = old
        own[k] = v
    net.load_state_dict(own)
    return missing


class InferenceModel(nn.Module):
    """The trained model rewritten for inference with less working memory.

    Computes exactly what NoteModel.forward computes, but folds the harmonic stack
    into the first convolution (the stack is a fixed shift of one plane, and every
    shift is a multiple of the stride 3), so the fourteen stacked planes never exist,
    and runs the per-pitch head in groups of 8 hidden channels.
    """

    def __init__(self, trained):
        super().__init__()
        trained = trained.eval()
        self.trained = trained
        bn = trained.norm
        scale = (bn.weight / torch.sqrt(bn.running_var + bn.eps)).detach()
        self.register_buffer("norm_scale", scale.reshape(1, 2, 1, 1))
        self.register_buffer("norm_shift", (bn.bias - bn.running_mean * scale).detach().reshape(1, 2, 1, 1))
        conv = trained.conv_a[0]
        w = conv.weight.detach()                                # [ch, 2 H, 3, 9]
        planes = w.shape[1] // len(trained.shifts)
        lo = -min(trained.shifts) + 3
        width = max(trained.shifts) + 9 + lo - 3
        k = torch.zeros(w.shape[0], planes, 3, width)
        for h, sh in enumerate(trained.shifts):
            u = sh - 3 + lo
            k[:, :, :, u:u + 9] += w[:, h * planes:(h + 1) * planes]
        # The stacked planes were zero-padded on their own, so for the lowest row the
        # shifted planes saw zeros where the folded kernel reads real bins: subtract those taps.
        edge = torch.zeros_like(k)
        for h, sh in enumerate(trained.shifts):
            for df in range(3):
                if 0 <= sh - 3 + df < N_BINS:
                    edge[:, :, :, sh - 3 + lo + df] += w[:, h * planes:(h + 1) * planes, :, df]
        self.pad_lo = lo
        # Rows up to 89 are enough: the two 3-wide convolutions after this one reach
        # row 87 (the last pitch) from rows up to 89 only.
        self.rows = 90
        self.pad_hi = 3 * (self.rows - 1) + width - N_BINS - lo
        self.width = width
        self.conv_a = nn.Conv2d(planes, w.shape[0], (3, width), stride=(1, 3), bias=False)
        self.conv_a.weight.data.copy_(k)
        self.register_buffer("edge", edge)
        self.bn_a = trained.conv_a[1]
        ch = w.shape[0]
        self.conv_b = nn.Conv2d(ch, ch, (3, 3), padding=(1, 1), bias=False)
        self.conv_b.weight.data.copy_(trained.conv_b[0].weight.detach())
        self.bn_b = trained.conv_b[1]
        self.conv_c = nn.Conv2d(ch, ch, (3, 3), padding=(2, 1), dilation=(2, 1), bias=False)
        self.conv_c.weight.data.copy_(trained.conv_c[0].weight.detach())
        self.bn_c = trained.conv_c[1]
        hid, out = trained.local[0], trained.local[2]
        step = 8
        groups = hid.out_channels // step
        self.local_in = nn.ModuleList()
        self.local_out = nn.ModuleList()
        for g in range(groups):
            ci = nn.Conv2d(hid.in_channels, step, hid.kernel_size, padding=hid.padding)
            ci.weight.data.copy_(hid.weight.data[g * step:(g + 1) * step])
            ci.bias.data.copy_(hid.bias.data[g * step:(g + 1) * step])
            co = nn.Conv2d(step, out.out_channels, 1, bias=(g == 0))
            co.weight.data.copy_(out.weight.data[:, g * step:(g + 1) * step])
            if g == 0:
                co.bias.data.copy_(out.bias.data)
            self.local_in.append(ci)
            self.local_out.append(co)
        self.register_buffer("onset_scale", trained.onset_scale.clone())
        self.register_buffer("onset_bias", trained.onset_bias.clone())
        self.register_buffer("note_bias", trained.note_bias.clone())

    def forward(self, x, onset_thresh):
        s = self.trained.spectrogram(x.unsqueeze(0)) * self.norm_scale + self.norm_shift
        z = F.pad(s, (self.pad_lo, self.pad_hi, 1, 1))
        a = self.conv_a(z) - F.pad(F.conv2d(z[..., :self.width], self.edge), (0, self.rows - 1))
        h = F.relu(self.bn_a(a))
        h = F.relu(self.bn_b(self.conv_b(h)))
        h = F.relu(self.bn_c(self.conv_c(h)))[..., :88]
        h = self.trained.intervals(self.trained.context(h))
        local = None
        for ci, co in zip(self.local_in, self.local_out):
            part = co(F.relu(ci(h)))
            local = part if local is None else local + part
        lg = self.trained.heads(h, local.permute(0, 1, 3, 2))
        return outputs(lg, self.onset_scale, self.onset_bias, self.note_bias, onset_thresh)
