#include "core/notes/MidiExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>

#include "core/ExactCompare.h"
#include "core/notes/Families.h"

namespace vd
{
namespace
{
    constexpr double sameOnset = 0.000001;
    constexpr int numPitches = 128;

    ChannelEvent noteOn (int tick, int channel, int pitch, int velocity)
    {
        return { tick, 3, { (std::uint8_t) (0x90 | (channel - 1)), (std::uint8_t) (pitch & 0x7f),
                            (std::uint8_t) velocity } };
    }

    ChannelEvent noteOff (int tick, int channel, int pitch)
    {
        return { tick, 3, { (std::uint8_t) (0x80 | (channel - 1)), (std::uint8_t) (pitch & 0x7f), 0 } };
    }

    /** Puts note events in file order: by tick, and at one tick in the order the note-ons and
        note-offs were produced (on, off, on, off, ... note by note). The note-ons come in tick order,
        so only the pending note-offs need a queue: n log(polyphony), not a sort of every event.

        A note-on on a key that is still sounding (two drum pitches that share a wire pitch) gets a
        note-off at its own tick just before it, as the framework's pairing of a sequence inserts
        one: the bytes written directly and the framework's file of the same tracks stay equal. */
    class NoteSequencer
    {
    public:
        NoteSequencer (std::vector<ChannelEvent>& out, int ch, double tempoBpm)
            : events (out), channel (ch), bpm (tempoBpm) {}

        void add (int pitch, int velocity, double start, double end)
        {
            auto on = secondsToTick (start, bpm);
            releaseUpTo (on);
            auto& held = sounding[(std::size_t) (pitch & 0x7f)];
            if (held)
                events.push_back (noteOff (on, channel, pitch));
            events.push_back (noteOn (on, channel, pitch, velocity));
            held = true;
            pending.push ({ secondsToTick (end, bpm), order++, pitch });
        }

        void finish() { releaseUpTo (std::numeric_limits<int>::max()); }

    private:
        struct Off
        {
            int tick;
            std::uint64_t order;
            int pitch;
            bool operator> (const Off& o) const { return tick != o.tick ? tick > o.tick : order > o.order; }
        };

        void releaseUpTo (int tick)
        {
            while (! pending.empty() && pending.top().tick <= tick)
            {
                events.push_back (noteOff (pending.top().tick, channel, pending.top().pitch));
                sounding[(std::size_t) (pending.top().pitch & 0x7f)] = false;
                pending.pop();
            }
        }

        std::vector<ChannelEvent>& events;
        int channel;
        double bpm;
        std::uint64_t order = 0;
        std::priority_queue<Off, std::vector<Off>, std::greater<Off>> pending;
        std::array<bool, numPitches> sounding {};  // by wire pitch: a note-on not yet paired
    };

    juce::String trackTitle (const std::string& inst)
    {
        return juce::String (inst).replaceCharacter ('_', ' ').toUpperCase();
    }

    MidiTrack conductorTrack (const MidiTempo& tempo)
    {
        MidiTrack t;
        t.opening = { juce::MidiMessage::textMetaEvent (3, "Vardello"),
                      juce::MidiMessage::tempoMetaEvent (tempoMicroseconds (tempo.bpm)),
                      juce::MidiMessage::timeSignatureMetaEvent (tempo.beatsPerBar, 4) };
        return t;
    }
} // namespace

MidiTempo midiTempo (const Grid& grid)
{
    if (grid.found && grid.bpm > 0.0)
        return { grid.bpm, grid.beatsPerBar };
    return {};
}

int tempoMicroseconds (double bpm)
{
    if (! (bpm > 0.0))
        return tempoMicroseconds (120.0);
    auto exact = 60000000.0 / bpm;
    // The field holds 3 bytes and 0 is no tempo: a tempo off that scale gets its nearest end.
    if (! (exact < (double) highestTempoField))
        return highestTempoField;
    if (exact < 1.0)
        return 1;
    auto nearest = std::round (exact);
    // A tie: the fraction of a double is exact, so one half is exactly 0.5.
    if (exactlyEqual (std::abs (exact - std::trunc (exact)), 0.5))
        nearest = 2.0 * std::round (exact / 2.0);
    return (int) nearest;
}

int secondsToTick (double seconds, double bpm)
{
    auto ticks = std::round (seconds * (bpm * midiTicksPerQuarter / 60.0));
    // Held where every delta time between two ticks fits a variable-length quantity; what is no
    // number at all goes to the start.
    if (! (ticks > 0.0))
        return 0;
    return ticks < (double) highestTick ? (int) ticks : highestTick;
}

int nextChannel (int channel)
{
    if (channel == 9)
        return 11;
    return channel >= 16 ? 1 : channel + 1;
}

std::vector<WireNote> mergeForOneChannel (const std::vector<ShapedNote>& shaped, const std::string& instrument)
{
    std::vector<WireNote> merged;
    merged.reserve (shaped.size());
    constexpr std::size_t none = (std::size_t) -1;
    std::array<std::size_t, numPitches> latest;
    latest.fill (none);

    for (auto& n : shaped)
    {
        if (! instrument.empty() && n.inst != instrument)
            continue;

        auto& slot = latest[(std::size_t) (n.pitch & 0x7f)];  // pitches as they go on the wire
        if (slot != none)
        {
            auto& p = merged[slot];
            if (n.start <= p.start + sameOnset)
            {
                p.end = std::max (p.end, n.end);
                p.velocity = std::max (p.velocity, n.velocity);
                continue;
            }
            if (n.start < p.end)
                p.end = n.start;
        }
        slot = merged.size();
        merged.push_back ({ n.start, n.end, n.pitch, n.velocity });
    }
    return merged;
}

std::vector<InstrumentTrack> instrumentTracks (const std::vector<std::string>& present, const std::string& instrument)
{
    std::vector<InstrumentTrack> tracks;
    int counter = 1;
    for (auto& name : present)
    {
        if (! instrument.empty() && name != instrument)
            continue;
        if (name == "drums")
        {
            tracks.push_back ({ name, drumChannel });
            continue;
        }
        tracks.push_back ({ name, counter });
        counter = nextChannel (counter);
    }
    return tracks;
}

std::vector<MidiTrack> layoutMidi (const std::vector<ShapedNote>& shaped, const MidiTempo& tempo,
                                   const std::string& instrument, bool oneTrack)
{
    std::vector<MidiTrack> tracks;
    tracks.push_back (conductorTrack (tempo));

    if (oneTrack)
    {
        auto merged = mergeForOneChannel (shaped, instrument);
        auto& events = tracks[0].events;
        events.reserve (2 * merged.size());
        NoteSequencer sequencer (events, 1, tempo.bpm);
        for (auto& n : merged)
            sequencer.add (n.pitch, n.velocity, n.start, n.end);
        sequencer.finish();
        return tracks;
    }

    // One pass sorts the notes into their instruments, keeping the shaped order in each; the
    // instruments with notes, in table order, are then the names `instrumentsIn` gives. Each list
    // holds copies of the wire values, not pointers: reading the notes back instrument by
    // instrument through pointers would jump across the whole input and miss the cache per note.
    std::array<std::vector<WireNote>, numInstruments> byInstrument;
    for (auto& n : shaped)
        if (auto i = instrumentIndex (n.inst); i >= 0)
            byInstrument[(std::size_t) i].push_back ({ n.start, n.end, n.pitch, n.velocity });
    std::vector<std::string> present;
    for (int i = 0; i < numInstruments; ++i)
        if (! byInstrument[(std::size_t) i].empty())
            present.push_back (instrumentName (i));

    for (auto& t : instrumentTracks (present, instrument))
    {
        auto& notes = byInstrument[(std::size_t) instrumentIndex (t.name)];
        auto& track = tracks.emplace_back();
        track.opening.push_back (juce::MidiMessage::textMetaEvent (3, trackTitle (t.name)));
        track.events.reserve (2 * notes.size() + 1);
        if (t.name != "drums")
            track.events.push_back ({ 0, 2, { (std::uint8_t) (0xc0 | (t.channel - 1)),
                                              (std::uint8_t) gmProgram (t.name), 0 } });
        NoteSequencer sequencer (track.events, t.channel, tempo.bpm);
        for (auto& n : notes)
            sequencer.add (n.pitch, n.velocity, n.start, n.end);
        sequencer.finish();
    }
    return tracks;
}

juce::MidiFile toMidiFile (const std::vector<MidiTrack>& tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiTicksPerQuarter);
    for (auto& t : tracks)
    {
        juce::MidiMessageSequence seq;
        for (auto& m : t.opening)
            seq.addEvent (m.withTimeStamp (0.0));
        for (auto& e : t.events)  // already in file order: each one is appended
            seq.addEvent (juce::MidiMessage (e.bytes, e.size, (double) e.tick));
        seq.updateMatchedPairs();
        file.addTrack (seq);
    }
    return file;
}
} // namespace vd
