/*
 * Checks the path from shaped notes to the bytes of a MIDI file. layoutMidi turns notes, tempo and
 * filter into tracks, which are compared as plain events, as the bytes of midiFileBytes and as the
 * bytes of JUCE's MidiFile. Some files are spelled out by hand, so a mistake shared by both
 * writers would still show. The other tests pin what the layout relies on: rounding and limits of
 * ticks and tempo, the channel order, the filter and the treatment of notes that share a key.
 * Ticks count 960 to a quarter, which is 1920 a second at 120 BPM.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/notes/Families.h"
#include "core/notes/MidiExport.h"
#include "core/notes/MidiFileWriter.h"
#include "core/notes/Shaping.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The family is looked up from the name, so the two cannot disagree. The default pitch 60 and
// velocity 100 are the 3C and 64 in the expected bytes.
vd::ShapedNote shaped (const std::string& inst, double start, double end, int pitch = 60, int velocity = 100)
{
    return { pitch, start, end, velocity, vd::familyOf (inst), inst };
}

Bytes frameworkBytes (const std::vector<vd::MidiTrack>& tracks)
{
    juce::MemoryOutputStream out;
    // Format 1, as in the header below. The data belongs to the stream, so it is copied before the
    // stream goes out of scope.
    vd::toMidiFile (tracks).writeTo (out, 1);
    auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

/** The parts of a file spelled out by hand. */
Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// Format 1 and 0x03C0 = 960 ticks per quarter. The track count goes into one byte, so this holds
// for up to 255 tracks.
Bytes header (int tracks) { return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, (std::uint8_t) tracks, 0x03, 0xC0 }; }
// The length covers what follows these eight bytes, the end-of-track event included. A bare
// conductor track has 12 bytes of name, 7 of tempo, 8 of time signature and 4 of end, 31 = 0x1F.
Bytes trackStart (int length) { return { 'M', 'T', 'r', 'k', 0, 0, 0, (std::uint8_t) length }; }
const Bytes vardelloName { 0x00, 0xFF, 0x03, 0x08, 'V', 'a', 'r', 'd', 'e', 'l', 'l', 'o' };
const Bytes endOfTrack { 0x00, 0xFF, 0x2F, 0x00 };

struct PlainEvent
{
    int tick;
    int status;
    int data1;
    int data2;
    bool operator== (const PlainEvent& o) const
    {
        return tick == o.tick && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

std::ostream& operator<< (std::ostream& os, const PlainEvent& e)
{
    return os << "{" << e.tick << ", 0x" << std::hex << e.status << std::dec << ", " << e.data1 << ", " << e.data2 << "}";
}

std::vector<PlainEvent> plain (const vd::MidiTrack& track)
{
    std::vector<PlainEvent> events;
    // A two-byte message such as a program change has no second data byte; -1 marks that and
    // cannot be mistaken for a value.
    for (auto& e : track.events)
        events.push_back ({ e.tick, e.bytes[0], e.bytes[1], e.size > 2 ? e.bytes[2] : -1 });
    return events;
}
} // namespace

TEST (MidiBytes, MatchHandComputedFiles)
{
    struct Case
    {
        const char* what;
        std::vector<vd::ShapedNote> notes;
        vd::MidiTempo tempo;
        bool oneTrack;
        Bytes expected;
    };
    // 960 is 7 * 128 + 64, so its delta is 87 40. The tempo bytes are 60000000 / BPM: 500000 = 07
    // A1 20 at 120. In the chord the second note-on and the second note-off leave out their status
    // byte, so the track is 31 + 5 + 3 + 5 + 3 = 47 = 0x2F bytes long.
    const Case cases[] = {
        { "conductor track at 120 BPM in 4", {}, { 120.0, 4 }, true,
          concat ({ header (1), trackStart (0x1F), vardelloName, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 },
                    { 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 }, endOfTrack }) },
        { "conductor track at 100 BPM in 3", {}, { 100.0, 3 }, false,
          concat ({ header (1), trackStart (0x1F), vardelloName, { 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0 },
                    { 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x01, 0x60 }, endOfTrack }) },
        // 1920 ticks a second: 0.5 s is tick 960 (delta 87 40), 1.0 s tick 1920.
        { "a note from 0.5 to 1.0 s at 120 BPM", { shaped ("acoustic_piano", 0.5, 1.0) }, { 120.0, 4 }, true,
          concat ({ header (1), trackStart (0x29), vardelloName, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 },
                    { 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 }, { 0x87, 0x40, 0x90, 0x3C, 0x64 },
                    { 0x87, 0x40, 0x80, 0x3C, 0x00 }, endOfTrack }) },
        { "a chord uses running status", { shaped ("acoustic_piano", 0.5, 1.0, 60, 100), shaped ("acoustic_piano", 0.5, 1.0, 64, 90) },
          { 120.0, 4 }, true,
          concat ({ header (1), trackStart (0x2F), vardelloName, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 },
                    { 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 }, { 0x87, 0x40, 0x90, 0x3C, 0x64 },
                    { 0x00, 0x40, 0x5A }, { 0x87, 0x40, 0x80, 0x3C, 0x00 }, { 0x00, 0x40, 0x00 }, endOfTrack }) },
        { "one track per instrument", { shaped ("electric_bass", 0.5, 1.0, 40, 70) }, { 120.0, 4 }, false,
          concat ({ header (2), trackStart (0x1F), vardelloName, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 },
                    { 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 }, endOfTrack, trackStart (0x22),
                    { 0x00, 0xFF, 0x03, 0x0D, 'E', 'L', 'E', 'C', 'T', 'R', 'I', 'C', ' ', 'B', 'A', 'S', 'S' },
                    { 0x00, 0xC0, 0x21 }, { 0x87, 0x40, 0x90, 0x28, 0x46 }, { 0x87, 0x40, 0x80, 0x28, 0x00 },
                    endOfTrack }) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tracks = vd::layoutMidi (c.notes, c.tempo, {}, c.oneTrack);
        EXPECT_EQ (vd::midiFileBytes (tracks), c.expected);
        EXPECT_EQ (frameworkBytes (tracks), c.expected);
    }
}

TEST (MidiBytes, EqualTheFrameworksForABusyLayout)
{
    // The seed fixes the engine's numbers, but the distributions may turn them into other values
    // on another standard library. The test rests on no particular note, only on both writers
    // agreeing.
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> when (0.0, 30.0), length (0.0, 1.0);
    std::uniform_int_distribution<int> pitch (30, 90), which (0, 3), velocity (1, 127);
    const char* names[] = { "acoustic_piano", "drums", "violin", "kazoo" };
    std::vector<vd::Note> raw;
    for (int i = 0; i < 3000; ++i)
    {
        auto start = when (rng);
        raw.push_back ({ pitch (rng), start, start + 0.02 + length (rng), names[which (rng)], (float) velocity (rng) / 127.0f });
    }
    // Shaped notes, as every caller passes: no two of one instrument and pitch overlap.
    vd::Grid grid;
    grid.bpm = 133.0;
    auto notes = vd::shape (raw, grid, {});
    for (bool oneTrack : { true, false })
    {
        auto tracks = vd::layoutMidi (notes, { 133.0, 7 }, {}, oneTrack);
        auto ours = vd::midiFileBytes (tracks);
        auto theirs = frameworkBytes (tracks);
        // Given both ends, std::mismatch stops with the shorter file; if one is the beginning of
        // the other, the reported offset is the shorter size.
        auto firstDifference = std::mismatch (ours.begin(), ours.end(), theirs.begin(), theirs.end());
        // A plain comparison inside EXPECT_TRUE, so a failure prints the sizes and one offset in
        // place of two long byte lists.
        EXPECT_TRUE (ours == theirs) << "oneTrack " << oneTrack << ": sizes " << ours.size() << " and " << theirs.size()
                                     << ", first difference at byte " << (firstDifference.first - ours.begin());
    }
}

TEST (MidiExport, TempoAndTicks)
{
    // The value is 60000000 / BPM, rounded: 90 gives 666666.67 and so 666667. Both halves are
    // needed, since rounding them up would also give 117188 but would turn 39062.5 into 39063.
    const std::pair<double, int> tempos[] = {
        { 120.0, 500000 }, { 100.0, 600000 }, { 90.0, 666667 }, { 7.0, 8571429 },
        { 512.0, 117188 },  // 117187.5: halves go to the even neighbour
        { 1536.0, 39062 },  // 39062.5
    };
    for (auto& [bpm, micros] : tempos)
        EXPECT_EQ (vd::tempoMicroseconds (bpm), micros) << bpm;

    struct TickCase
    {
        double seconds, bpm;
        int tick;
    };
    // Ticks are seconds * BPM / 60 * 960, and their halves round differently from the tempo's: 0.5
    // becomes 1, where rounding to even would give 0. The denominators are powers of two, so the
    // halves are exact in a double.
    const TickCase ticks[] = {
        { 0.5, 120, 960 },  { 1.0, 120, 1920 }, { 0.0, 120, 0 },   { 2.0, 60, 1920 },
        { 1.0 / 2048, 64, 1 },  // 1024 ticks a second: exactly half a tick, away from zero
        { 3.0 / 2048, 64, 2 },  { 1.0 / 4096, 64, 0 },
    };
    for (auto& t : ticks)
        EXPECT_EQ (vd::secondsToTick (t.seconds, t.bpm), t.tick) << t.seconds << " s at " << t.bpm;
}

TEST (MidiExport, TempoOnlyFromAFoundGridAboveZero)
{
    struct Case
    {
        bool found;
        double bpm;
        int beatsPerBar;
        double expectedBpm;
        int expectedBeats;
    };
    // Tempo and beats fall back together: a grid with 3 beats that was not found, or whose BPM is
    // 0 or below, gives 120 and 4.
    const Case cases[] = {
        { true, 90.0, 3, 90.0, 3 }, { false, 90.0, 3, 120.0, 4 }, { true, 0.0, 3, 120.0, 4 }, { true, -5.0, 3, 120.0, 4 },
    };
    for (auto& c : cases)
    {
        vd::Grid g;
        g.found = c.found;
        g.bpm = c.bpm;
        g.beatsPerBar = c.beatsPerBar;
        auto t = vd::midiTempo (g);
        EXPECT_DOUBLE_EQ (t.bpm, c.expectedBpm);
        EXPECT_EQ (t.beatsPerBar, c.expectedBeats);
    }
}

TEST (MidiExport, ChannelsSkipTenAndWrap)
{
    // Channel 10 is the drum channel of General MIDI, so 9 goes on to 11, and 16 wraps to 1.
    const std::pair<int, int> steps[] = { { 1, 2 }, { 8, 9 }, { 9, 11 }, { 11, 12 }, { 15, 16 }, { 16, 1 } };
    for (auto& [from, to] : steps)
        EXPECT_EQ (vd::nextChannel (from), to) << from;

    // The first sixteen pitched names of the table, plus drums.
    std::vector<vd::ShapedNote> notes { shaped ("drums", 0.0, 0.1) };
    std::vector<std::string> pitched;
    // Both loops test the size, since the inner one can reach sixteen in the middle of a family.
    // Sixteen is one more than the fifteen channels left without 10, so the last name has to wrap.
    for (int f = 0; f < vd::numFamilies && pitched.size() < 16; ++f)
        for (auto& n : vd::familyInstruments (f))
            if (n != "drums" && pitched.size() < 16)
                pitched.push_back (n);
    for (auto& n : pitched)
        notes.push_back (shaped (n, 0.0, 0.1));

    auto tracks = vd::instrumentTracks (vd::instrumentsIn (notes), {});
    ASSERT_EQ (tracks.size(), 17u);
    // Drums stand between the pitched names in table order and leave the counter alone.
    std::vector<int> pitchedChannels;
    for (auto& t : tracks)
    {
        // Drums come after eleven pitched names, the last of them on channel 12, and timpani next
        // gets 13. A drum track that used up a number would shift every channel from there on.
        if (t.name == "drums")
        {
            EXPECT_EQ (t.channel, 10);
            continue;
        }
        pitchedChannels.push_back (t.channel);
    }
    const std::vector<int> expectedPitched { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 1 };
    EXPECT_EQ (pitchedChannels, expectedPitched);
}

TEST (MidiExport, FilterSkipsOtherInstrumentsWithoutUsingAChannel)
{
    const std::vector<vd::ShapedNote> notes { shaped ("acoustic_piano", 0.0, 0.5), shaped ("electric_bass", 0.0, 0.5),
                                              shaped ("drums", 0.0, 0.5), shaped ("kazoo", 0.0, 0.5) };
    struct Case
    {
        std::string filter;
        std::vector<std::pair<std::string, int>> expected;
    };
    // electric_bass has channel 2 among all the instruments but 1 on its own, so channels are
    // counted after the filter.
    const Case cases[] = {
        { "", { { "acoustic_piano", 1 }, { "electric_bass", 2 }, { "drums", 10 } } },
        { "electric_bass", { { "electric_bass", 1 } } },
        { "drums", { { "drums", 10 } } },
        { "violin", {} },
        { "kazoo", {} },  // an unlisted name gets no track
    };
    for (auto& c : cases)
    {
        std::vector<std::pair<std::string, int>> got;
        for (auto& t : vd::instrumentTracks (vd::instrumentsIn (notes), c.filter))
            got.emplace_back (t.name, t.channel);
        EXPECT_EQ (got, c.expected) << "filter '" << c.filter << "'";
        auto tracks = vd::layoutMidi (notes, {}, c.filter, false);
        // One more for the conductor track at the front, which is there even when the filter
        // leaves no instrument.
        EXPECT_EQ (tracks.size(), c.expected.size() + 1) << "filter '" << c.filter << "'";
    }
}

TEST (MidiExport, OneTrackMergesAcrossInstrumentsAndOrdersEvents)
{
    struct Case
    {
        const char* what;
        std::vector<vd::ShapedNote> notes;
        std::string filter;
        std::vector<PlainEvent> expected;
    };
    // All events go on channel 1, so drums and kazoo come out as 0x90 too. In the cut case the
    // first note would end at 2880 but stops at 1920, where the second begins; otherwise its late
    // note-off would silence the second note.
    const Case cases[] = {
        { "same pitch starting together: later end, higher velocity",
          { shaped ("acoustic_piano", 0.5, 1.0, 60, 80), shaped ("acoustic_guitar", 0.5, 1.5, 60, 100) }, "",
          { { 960, 0x90, 60, 100 }, { 2880, 0x80, 60, 0 } } },
        { "a note starting inside another of its pitch cuts it",
          { shaped ("acoustic_piano", 0.5, 1.5, 60, 80), shaped ("acoustic_guitar", 1.0, 2.0, 60, 100) }, "",
          { { 960, 0x90, 60, 80 }, { 1920, 0x80, 60, 0 }, { 1920, 0x90, 60, 100 }, { 3840, 0x80, 60, 0 } } },
        { "note-off before note-on at one tick",
          { shaped ("acoustic_piano", 0.5, 1.0, 60, 80), shaped ("acoustic_guitar", 1.0, 1.5, 60, 90) }, "",
          { { 960, 0x90, 60, 80 }, { 1920, 0x80, 60, 0 }, { 1920, 0x90, 60, 90 }, { 2880, 0x80, 60, 0 } } },
        { "a long note's off waits for its tick",
          { shaped ("acoustic_piano", 0.0, 2.0, 48, 70), shaped ("drums", 0.5, 0.55, 36, 90), shaped ("kazoo", 1.0, 1.25, 72, 50) },
          "",
          { { 0, 0x90, 48, 70 }, { 960, 0x90, 36, 90 }, { 1056, 0x80, 36, 0 }, { 1920, 0x90, 72, 50 },
            { 2400, 0x80, 72, 0 }, { 3840, 0x80, 48, 0 } } },
        { "the filter keeps one instrument",
          { shaped ("acoustic_piano", 0.5, 1.0, 60, 80), shaped ("acoustic_guitar", 0.5, 1.5, 60, 100) }, "acoustic_guitar",
          { { 960, 0x90, 60, 100 }, { 2880, 0x80, 60, 0 } } },
        { "a filter naming an absent instrument", { shaped ("acoustic_piano", 0.5, 1.0) }, "violin", {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tracks = vd::layoutMidi (c.notes, {}, c.filter, true);
        ASSERT_EQ (tracks.size(), 1u);
        EXPECT_EQ (plain (tracks[0]), c.expected);
    }
}

TEST (MidiExport, DrumPitchesSharingAWirePitchArePairedAsTheFrameworkPairsThem)
{
    // Drum pitches keep their value through shaping, and 130 and -126 both go on the wire as 2.
    // A note-on on a key still sounding gets a note-off at its tick, just before it.
    struct Case
    {
        const char* what;
        std::vector<vd::ShapedNote> notes;
        std::vector<PlainEvent> expected;
    };
    // Only the low seven bits are written: 130 - 128 = 2 and -126 + 128 = 2. The added note-off
    // does not replace the first note's own. In the first case key 2 is released at 960 for the
    // new note, at 1440 by the short note and once more at 1920 by the long one.
    const Case cases[] = {
        { "a short note inside a long one",
          { shaped ("drums", 0.0, 1.0, 2, 100), shaped ("drums", 0.5, 0.75, 130, 90) },
          { { 0, 0x99, 2, 100 }, { 960, 0x89, 2, 0 }, { 960, 0x99, 2, 90 }, { 1440, 0x89, 2, 0 }, { 1920, 0x89, 2, 0 } } },
        { "the second ends after the first",
          { shaped ("drums", 0.0, 0.5, -126, 100), shaped ("drums", 0.25, 1.0, 2, 90) },
          { { 0, 0x99, 2, 100 }, { 480, 0x89, 2, 0 }, { 480, 0x99, 2, 90 }, { 960, 0x89, 2, 0 }, { 1920, 0x89, 2, 0 } } },
        { "both start together",
          { shaped ("drums", 0.0, 0.5, 2, 100), shaped ("drums", 0.0, 0.25, 130, 90) },
          { { 0, 0x99, 2, 100 }, { 0, 0x89, 2, 0 }, { 0, 0x99, 2, 90 }, { 480, 0x89, 2, 0 }, { 960, 0x89, 2, 0 } } },
        { "one after the other needs nothing more",
          { shaped ("drums", 0.0, 0.25, 2, 100), shaped ("drums", 0.5, 0.75, 130, 90) },
          { { 0, 0x99, 2, 100 }, { 480, 0x89, 2, 0 }, { 960, 0x99, 2, 90 }, { 1440, 0x89, 2, 0 } } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tracks = vd::layoutMidi (c.notes, {}, {}, false);
        ASSERT_EQ (tracks.size(), 2u);
        EXPECT_EQ (plain (tracks[1]), c.expected);
        EXPECT_EQ (vd::midiFileBytes (tracks), frameworkBytes (tracks));
    }
}

TEST (MidiExport, TrackPerInstrumentHasNameProgramAndChannel)
{
    const std::vector<vd::ShapedNote> notes { shaped ("drums", 0.0, 0.05, 36, 90), shaped ("electric_bass", 0.0, 0.5, 40, 70),
                                              shaped ("acoustic_piano", 0.25, 0.5, 60, 80) };
    auto tracks = vd::layoutMidi (notes, {}, {}, false);
    // The conductor plus three instruments, which follow in table order and not in the order of
    // the notes, where drums come first.
    ASSERT_EQ (tracks.size(), 4u);
    EXPECT_TRUE (tracks[0].events.empty());

    // Piano is on channel 1 (0xC0, 0x90) and bass on channel 2 (0xC1, 0x91) with program 33. The
    // program change has to come before a note-on at the same tick, or the note would start with
    // another sound. Drums are on channel 10 and get no program change, so their events begin with
    // the note.
    const std::pair<const char*, std::vector<PlainEvent>> expected[] = {
        { "ACOUSTIC PIANO", { { 0, 0xC0, 0, -1 }, { 480, 0x90, 60, 80 }, { 960, 0x80, 60, 0 } } },
        { "ELECTRIC BASS", { { 0, 0xC1, 33, -1 }, { 0, 0x91, 40, 70 }, { 960, 0x81, 40, 0 } } },
        { "DRUMS", { { 0, 0x99, 36, 90 }, { 96, 0x89, 36, 0 } } },
    };
    for (size_t i = 0; i < 3; ++i)
    {
        auto& t = tracks[i + 1];
        // The name is the only opening event of an instrument track; ASSERT guards the reads of
        // opening[0] below.
        ASSERT_EQ (t.opening.size(), 1u);
        EXPECT_TRUE (t.opening[0].isTrackNameEvent());
        EXPECT_EQ (t.opening[0].getTextFromTextMetaEvent(), expected[i].first);
        EXPECT_EQ (plain (t), expected[i].second) << expected[i].first;
    }
}

TEST (MidiExport, FrameworkFilePairsNotes)
{
    auto file = vd::toMidiFile (vd::layoutMidi ({ shaped ("acoustic_piano", 0.5, 1.0), shaped ("acoustic_piano", 0.75, 1.25, 64) },
                                                {}, {}, true));
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 1);
    auto& seq = *file.getTrack (0);
    // Three opening events (name, tempo, time signature) and four note events, which puts the
    // note-ons at 3 and 4. No end-of-track event is counted here.
    ASSERT_EQ (seq.getNumEvents(), 7);
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (3), 5);  // on 60 at 960 .. off 60 at 1920
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (4), 6);  // on 64 at 1440 .. off 64 at 2400
}

TEST (MidiExport, TicksAndTempoStayInsideTheFileFormat)
{
    // 0x0FFFFFFF is the largest variable-length quantity (four bytes of seven bits).
    struct TickCase
    {
        double seconds, bpm;
        int tick;
    };
    // 139810 s gives 268435200, 255 under the limit. 3e6 s would be 5.76e9 ticks, more than an int
    // holds, so the value has to be limited while it is still a double: converting one that is out
    // of range, or a NaN, is undefined. Infinity goes to the limit, negative values and NaN to 0.
    const TickCase ticks[] = {
        { 139810.0, 120, 268435200 },  // 1920 ticks a second: still inside
        { 200000.0, 120, 0x0FFFFFFF }, { 3e6, 120, 0x0FFFFFFF }, { 1e300, 120, 0x0FFFFFFF },
        { std::numeric_limits<double>::infinity(), 120, 0x0FFFFFFF }, { 1.0, 1e300, 0x0FFFFFFF },
        { -1.0, 120, 0 }, { -1e300, 120, 0 }, { std::numeric_limits<double>::quiet_NaN(), 120, 0 },
    };
    for (auto& t : ticks)
        EXPECT_EQ (vd::secondsToTick (t.seconds, t.bpm), t.tick) << t.seconds << " s at " << t.bpm;

    // Three bytes of microseconds per quarter, and never 0.
    const std::pair<double, int> tempos[] = {
        { 3.6, 16666667 }, { 3.5, 0xFFFFFF },  // 17142857 does not fit
        { 1e-300, 0xFFFFFF }, { 1e300, 1 }, { std::numeric_limits<double>::infinity(), 1 },
        { 0.0, 500000 }, { -120.0, 500000 }, { std::numeric_limits<double>::quiet_NaN(), 500000 },
    };
    // At 3.6 BPM the 16666667 microseconds are still under 0xFFFFFF = 16777215. A huge BPM would
    // round to 0 and is raised to 1, while 0, negative values and NaN take the 500000 of 120 BPM.
    for (auto& [bpm, micros] : tempos)
        EXPECT_EQ (vd::tempoMicroseconds (bpm), micros) << bpm;
}

TEST (MidiBytes, DeltaTimesHaveAtMostFourBytes)
{
    // A note from 0 s to far beyond: the note-off's delta is held at 0x0FFFFFFF, written FF FF FF 7F.
    // Before, 200000 s gave tick 384000000 and a five-byte delta; 3e6 s overflowed the int.
    for (double end : { 200000.0, 3e6 })
    {
        SCOPED_TRACE (end);
        auto tracks = vd::layoutMidi ({ shaped ("acoustic_piano", 0.0, end) }, { 120.0, 4 }, {}, true);
        // The track has 31 bytes of opening and end, 4 of note-on and 7 of note-off, 42 = 0x2A.
        // Both end times are held at the same tick, so one set of bytes serves for both.
        const auto expected = concat ({ header (1), trackStart (0x2A), vardelloName,
                                        { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 },
                                        { 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 }, { 0x00, 0x90, 0x3C, 0x64 },
                                        { 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00 }, endOfTrack });
        EXPECT_EQ (vd::midiFileBytes (tracks), expected);
        EXPECT_EQ (frameworkBytes (tracks), expected);
    }
}
