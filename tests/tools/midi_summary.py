#!/usr/bin/python3
"""Prints a JSON summary of a Standard MIDI File as read by mido: the header and every message of
every track with its absolute tick. Channels are given 1-based, as musicians count them."""
import json
import sys

import mido


def summary(path):
    midi = mido.MidiFile(path)
    tracks = []
    for track in midi.tracks:
        tick = 0
        events = []
        for msg in track:
            tick += msg.time
            event = {"tick": tick, "type": msg.type}
            if msg.type == "track_name":
                event["name"] = msg.name
            elif msg.type == "set_tempo":
                event["tempo"] = msg.tempo
            elif msg.type == "time_signature":
                event.update(numerator=msg.numerator, denominator=msg.denominator,
                             clocks=msg.clocks_per_click, notated32=msg.notated_32nd_notes_per_beat)
            elif msg.type == "program_change":
                event.update(channel=msg.channel + 1, program=msg.program)
            elif msg.type in ("note_on", "note_off"):
                event.update(channel=msg.channel + 1, note=msg.note, velocity=msg.velocity)
            events.append(event)
        tracks.append({"name": track.name, "events": events})
    return {"type": midi.type, "ticks_per_beat": midi.ticks_per_beat, "tracks": tracks}


if __name__ == "__main__":
    json.dump(summary(sys.argv[1]), sys.stdout)
