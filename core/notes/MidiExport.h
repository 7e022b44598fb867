#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/notes/Notes.h"

// The tracks of a MIDI file of shaped notes: a conductor track, then either one merged track on
// channel 1 or one track per instrument. Pure functions of their inputs; any thread.
namespace vd
{
constexpr int midiTicksPerQuarter = 960;
constexpr int drumChannel = 10;

/** Tempo and beats per bar written into a file. */
struct MidiTempo
{
    double bpm = 120.0;
    int beatsPerBar = 4;
};

/** The grid's tempo and bar when it was found with a tempo above 0, else 120 BPM in 4. */
MidiTempo midiTempo (const Grid& grid);

/** The largest value of the file's variable-length quantities (four bytes of seven bits): every
    tick of a track lies in 0..highestTick, so no delta time between two of them is longer. */
constexpr int highestTick = 0x0fffffff;

/** The largest tempo field: 3 bytes of microseconds per quarter note. */
constexpr int highestTempoField = 0xffffff;

/** Microseconds per quarter note: 60,000,000 / bpm to the nearest integer, halves to even, held
    within 1..highestTempoField; 120 BPM for a tempo that is not above 0. */
int tempoMicroseconds (double bpm);

/** The tick nearest to a time in seconds at 960 ticks per quarter, halves away from zero, held
    within 0..highestTick (0 for what is not a number). */
int secondsToTick (double seconds, double bpm);

/** The channel after `channel` for pitched instruments: 1..9, then 11..16, then 1 again. */
int nextChannel (int channel);

/** One note as it goes on the wire. */
struct WireNote
{
    double start;
    double end;
    int pitch;
    int velocity;
};

/** The notes passing the filter (empty: all), merged for one shared channel: notes of one pitch
    starting together become one (later end, higher velocity); a note cuts the previous note of
    its pitch where it begins. */
std::vector<WireNote> mergeForOneChannel (const std::vector<ShapedNote>& shaped, const std::string& instrument);

/** A track of the per-instrument layout. */
struct InstrumentTrack
{
    std::string name;
    int channel;
};

/** The tracks for the instruments present (`instrumentsIn`: listed names in family table order),
    with their channels: drums on 10, the others counting 1..9, 11..16, 1... Names other than a
    non-empty filter are skipped without using a channel. */
std::vector<InstrumentTrack> instrumentTracks (const std::vector<std::string>& present, const std::string& instrument);

/** A channel message at a tick (note-on, note-off, program change). */
struct ChannelEvent
{
    int tick;
    std::uint8_t size;
    std::uint8_t bytes[3];
};

/** One track: meta events at tick 0, then channel events in the order they stand in the file. */
struct MidiTrack
{
    std::vector<juce::MidiMessage> opening;
    std::vector<ChannelEvent> events;
};

/** The tracks of the file of the shaped notes, track 0 the conductor. `instrument` empty means
    all instruments. Events at one tick keep the order in which they were produced. */
std::vector<MidiTrack> layoutMidi (const std::vector<ShapedNote>& shaped, const MidiTempo& tempo,
                                   const std::string& instrument, bool oneTrack);

/** The same tracks as a framework MIDI file (960 ticks per quarter, note pairs matched). */
juce::MidiFile toMidiFile (const std::vector<MidiTrack>& tracks);
} // namespace vd
