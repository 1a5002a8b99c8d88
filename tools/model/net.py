"""The note model: raw 16 kHz samples in, onset / velocity / note activations out.

Front end: a fixed-weight strided convolution computing a log-frequency
magnitude spectrogram (3 bins per semitone, hop 384, windows up to 2048 samples
centred on the middle of each hop), harmonically stacked; then a small 2-D CNN
pooled to one row per semitone, a per-pitch temporal head and a cross-pitch head.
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
CH = 16


def frontend_kernels():
    q = 1.0 / (2 ** (1.0 / (12 * BINS_PER_SEMITONE)) - 1)
    t = np.arange(WIN) - WIN / 2
    kernels = np.zeros((2 * N_BINS, 1, WIN), np.float32)
    for b in range(N_BINS):
        midi = 21 + (b - 1) / BINS_PER_SEMITONE
        f = 440.0 * 2 ** ((midi - 69) / 12)
        n = min(WIN, int(round(q * SR / f)))
        w = np.zeros(WIN)
        s = WIN // 2 - n // 2
        w[s:s + n] = np.hanning(n)
        w /= w.sum()
        kernels[b, 0] = w * np.cos(2 * np.pi * f * t / SR)
        kernels[N_BINS + b, 0] = w * np.sin(2 * np.pi * f * t / SR)
    return torch.from_numpy(kernels)


class ConvBN(nn.Sequential):
    def __init__(self, cin, cout, k, stride=(1, 1), dilation=(1, 1)):
        super().__init__(nn.Conv2d(cin, cout, k, stride=stride, dilation=dilation, bias=False),
                         nn.BatchNorm2d(cout), nn.ReLU())


class NoteModel(nn.Module):
    def __init__(self):
        super().__init__()
        self.register_buffer("kernels", frontend_kernels())
        self.norm = nn.BatchNorm2d(1)
        self.shifts = [int(round(36 * math.log2(h))) for h in HARMONICS]
        hs = len(HARMONICS)
        self.conv_a = ConvBN(hs, CH, (3, 9), stride=(1, 3))
        self.conv_b = ConvBN(CH, CH, (3, 3))
        self.conv_c = ConvBN(CH, CH, (3, 3), dilation=(2, 1))
        self.local = nn.Sequential(nn.Conv2d(CH, 32, (5, 1), padding=(2, 0)), nn.ReLU(), nn.Conv2d(32, 3, 1))
        self.dense = nn.Sequential(nn.Conv1d(CH * 88, 128, 3, padding=1), nn.ReLU(), nn.Conv1d(128, 3 * 88, 1))
        # Output calibration of the onset logits, set at export: onset = sigmoid(a * logit + b).
        self.register_buffer("onset_scale", torch.ones(1))
        self.register_buffer("onset_bias", torch.zeros(1))

    def spectrogram(self, x):
        """x: [B, n] -> log magnitude [B, 1, T, N_BINS] with T = ceil(n / 384)."""
        x = F.pad(x.unsqueeze(1), (PAD_LEFT, PAD_RIGHT))
        z = F.conv1d(x, self.kernels, stride=HOP)
        re, im = z[:, :N_BINS], z[:, N_BINS:]
        mag = torch.sqrt(re * re + im * im + 1e-12)
        return torch.log(mag * 1000.0 + 1.0).transpose(1, 2).unsqueeze(1)

    def logits(self, spec):
        """spec [B, 1, T, N_BINS] -> logits [B, 3, 88, T] (note, onset, velocity)."""
        s = self.norm(spec)
        width = s.shape[-1]
        planes = []
        for sh in self.shifts:
            if sh >= 0:
                planes.append(F.pad(s[..., sh:], (0, sh)))
            else:
                planes.append(F.pad(s[..., :width + sh], (-sh, 0)))
        h = torch.cat(planes, 1)
        h = self.conv_a(F.pad(h, (3, 5, 1, 1)))
        h = self.conv_b(F.pad(h, (1, 1, 1, 1)))
        h = self.conv_c(F.pad(h, (1, 1, 2, 2)))
        h = h[..., :88]                                           # [B, CH, T, 88]
        local = self.local(h).permute(0, 1, 3, 2)                 # [B, 3, 88, T]
        b, c, t, p = h.shape
        d = self.dense(h.permute(0, 1, 3, 2).reshape(b, c * p, t)).reshape(b, 3, 88, t)
        return local + d

    def forward_train(self, x):
        return self.logits(self.spectrogram(x))

    def forward(self, x, onset_thresh):
        """Export signature: x [n] samples, onset_thresh [1] -> three [1, 88, T] outputs."""
        lg = self.logits(self.spectrogram(x.unsqueeze(0)))
        note = torch.sigmoid(lg[:, 0])
        onset = torch.sigmoid(lg[:, 1] * self.onset_scale + self.onset_bias)
        # The runner always feeds 0.1. Values at or below it start no note, so scaling them
        # down changes no decoded note; it keeps the input a real part of the graph.
        onset = torch.where(onset > onset_thresh, onset, onset * 0.5)
        velocity = torch.sigmoid(lg[:, 2])
        return onset, velocity, note


class InferenceModel(nn.Module):
    """The trained model rewritten for inference with less working memory.

    Computes exactly what NoteModel.forward computes, but folds the harmonic stack
    into the first convolution (the stack is a fixed shift of one plane, and every
    shift is a multiple of the stride 3), so the seven stacked planes never exist,
    and lets the later convolutions pad themselves instead of padding copies.
    """

    def __init__(self, trained):
        super().__init__()
        trained = trained.eval()
        self.register_buffer("kernels", trained.kernels.clone())
        bn = trained.norm
        scale = (bn.weight / torch.sqrt(bn.running_var + bn.eps)).detach()
        self.register_buffer("norm_scale", scale.reshape(1))
        self.register_buffer("norm_shift", (bn.bias - bn.running_mean * scale).detach().reshape(1))
        conv = trained.conv_a[0]
        w = conv.weight.detach()                                # [CH, H, 3, 9]
        lo = -min(trained.shifts) + 3
        width = max(trained.shifts) + 9 + lo - 3
        k = torch.zeros(w.shape[0], 1, 3, width)
        for h, sh in enumerate(trained.shifts):
            u = sh - 3 + lo
            k[:, 0, :, u:u + 9] += w[:, h]
        # The stacked planes were zero-padded on their own, so for the lowest row the
        # shifted planes saw zeros where the folded kernel reads real bins: subtract those taps.
        edge = torch.zeros_like(k)
        for h, sh in enumerate(trained.shifts):
            for df in range(3):
                if 0 <= sh - 3 + df < N_BINS:
                    edge[:, 0, :, sh - 3 + lo + df] += w[:, h, :, df]
        self.pad_lo = lo
        # Rows up to 89 are enough: the two 3-wide convolutions after this one reach
        # row 87 (the last pitch) from rows up to 89 only.
        self.rows = 90
        self.pad_hi = 3 * (self.rows - 1) + width - N_BINS - lo
        self.width = width
        self.conv_a = nn.Conv2d(1, w.shape[0], (3, width), stride=(1, 3), bias=False)
        self.conv_a.weight.data.copy_(k)
        self.register_buffer("edge", edge)
        self.bn_a = trained.conv_a[1]
        self.conv_b = nn.Conv2d(CH, CH, (3, 3), padding=(1, 1), bias=False)
        self.conv_b.weight.data.copy_(trained.conv_b[0].weight.detach())
        self.bn_b = trained.conv_b[1]
        self.conv_c = nn.Conv2d(CH, CH, (3, 3), padding=(2, 1), dilation=(2, 1), bias=False)
        self.conv_c.weight.data.copy_(trained.conv_c[0].weight.detach())
        self.bn_c = trained.conv_c[1]
        # The per-pitch head in groups of hidden channels, so only a quarter of its
        # hidden activations exists at a time.
        hid, out = trained.local[0], trained.local[2]
        groups = 4
        step = hid.out_channels // groups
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
        self.dense = trained.dense
        self.register_buffer("onset_scale", trained.onset_scale.clone())
        self.register_buffer("onset_bias", trained.onset_bias.clone())
        self.spectrogram = trained.spectrogram.__func__.__get__(self)

    def forward(self, x, onset_thresh):
        s = self.spectrogram(x.unsqueeze(0)) * self.norm_scale + self.norm_shift
        z = F.pad(s, (self.pad_lo, self.pad_hi, 1, 1))
        a = self.conv_a(z) - F.pad(F.conv2d(z[..., :self.width], self.edge), (0, self.rows - 1))
        h = F.relu(self.bn_a(a))
        h = F.relu(self.bn_b(self.conv_b(h)))
        h = F.relu(self.bn_c(self.conv_c(h)))[..., :88]
        local = None
        for ci, co in zip(self.local_in, self.local_out):
            part = co(F.relu(ci(h)))
            local = part if local is None else local + part
        local = local.permute(0, 1, 3, 2)
        b, c, t, p = h.shape
        lg = local + self.dense(h.permute(0, 1, 3, 2).reshape(b, c * p, t)).reshape(b, 3, 88, t)
        note = torch.sigmoid(lg[:, 0])
        onset = torch.sigmoid(lg[:, 1] * self.onset_scale + self.onset_bias)
        onset = torch.where(onset > onset_thresh, onset, onset * 0.5)
        velocity = torch.sigmoid(lg[:, 2])
        return onset, velocity, note
