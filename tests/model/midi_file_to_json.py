#!/usr/bin/python3
"""Prints a Standard MIDI File as JSON, read with mido: an independent reader that the
tests use to cross-check the files the song models write."""
import json
import sys

import mido


def main():
    midi = mido.MidiFile(sys.argv[1])
    tracks = []

    for track in midi.tracks:
        tick = 0
        events = []

        for message in track:
            tick += message.time
            fields = message.dict()
            fields.pop('time')
            fields['tick'] = tick
            events.append(fields)

        tracks.append(events)

    json.dump({'type': midi.type, 'ticks_per_beat': midi.ticks_per_beat, 'tracks': tracks}, sys.stdout)


main()
