# A gdb script for tools/ardour-session.sh --pre-roll: logs the transport Ardour hands the
# Zerno VST3 with each playing block (the VST3 SDK's ProcessData and ProcessContext, read at
# their documented offsets), and where the framework's VST3 client lets the plug-in place the
# block: it clamps a negative projectTimeSamples to 0, so a pre-roll block is placed by its
# quarters alone.
import os
import struct

import gdb

PLAYING = 1 << 1
blocks = int(os.environ.get("ZERNO_CONTEXT_BLOCKS", "8"))
out = open(os.environ["ZERNO_CONTEXT_LOG"], "w")
seen = [0]


class ProcessBreakpoint(gdb.Breakpoint):
    def stop(self):
        memory = gdb.selected_inferior().read_memory
        data = int(gdb.parse_and_eval("$rsi"))
        numSamples = struct.unpack_from("<i", bytes(memory(data, 12)), 8)[0]
        context = struct.unpack_from("<Q", bytes(memory(data + 72, 8)))[0]

        if context == 0 or seen[0] >= blocks:
            return False

        fields = bytes(memory(context, 80))
        state = struct.unpack_from("<I", fields, 0)[0]
        rate, samples = struct.unpack_from("<dq", fields, 8)
        quarters = struct.unpack_from("<d", fields, 40)[0]
        tempo = struct.unpack_from("<d", fields, 72)[0]

        if state & PLAYING:
            seen[0] += 1
            placed = samples if samples >= 0 else quarters * 60.0 / tempo * rate
            out.write("CONTEXT samples=%d length=%d quarters=%.9f ticks=%.4f placed-at=%.3f off-by=%.3f\n"
                      % (samples, numSamples, quarters, quarters * 1920.0, placed, placed - samples))
            out.flush()

        return False


ProcessBreakpoint("non-virtual thunk to juce::JuceVST3Component::process(Steinberg::Vst::ProcessData&)")
