#include <gtest/gtest.h>

#include <vector>

#include "ui/screen/CrtRoll.h"

using vd::roll::Rect;

namespace
{
// Colours that tell the roll's parts apart.
const vd::roll::Colours colours { 0xff000024, 0xff000025, 0xff000026, 0xff000027, 0xff000028,
                                  { 0xff102030, 0xff200000, 0xff300000, 0xff400000, 0xff500000, 0xff600000,
                                    0xff700000, 0xff800000 } };

struct Recorder : vd::roll::Sink
{
    void fill (const Rect& r) override { rects.push_back (r); }

    std::vector<Rect> withColour (std::uint32_t c) const
    {
        std::vector<Rect> out;
        for (const auto& r : rects)
            if (r.colour == c)
                out.push_back (r);
        return out;
    }

    std::vector<Rect> rects;
};

vd::ShapedNote note (int pitch, double start, double end, int family) { return { pitch, start, end, 100, family, {} }; }

vd::Grid grid (double bpm, double downbeat, int beatsPerBar, bool found) { return { bpm, downbeat, beatsPerBar, found, true }; }

Recorder lay (const std::vector<vd::ShapedNote>& notes, int lo, int hi, double seconds, vd::Grid g, bool playing = false,
              double position = 0.0, int density = 2)
{
    vd::roll::View v { notes, lo, hi, (int) (seconds * 44100.0), 44100.0, g, playing, position, density };
    Recorder r;
    vd::roll::layRoll (v, colours, r);
    return r;
}

std::vector<double> lefts (const std::vector<Rect>& rects)
{
    std::vector<double> x;
    for (const auto& r : rects)
        x.push_back (r.x1);
    return x;
}

void expectRect (const Rect& r, double x1, double y1, double x2, double y2)
{
    EXPECT_DOUBLE_EQ (r.x1, x1);
    EXPECT_DOUBLE_EQ (r.y1, y1);
    EXPECT_DOUBLE_EQ (r.x2, x2);
    EXPECT_DOUBLE_EQ (r.y2, y2);
}
} // namespace

TEST (CrtRoll, PanelComesFirstAndAlone)
{
    auto r = lay ({}, 48, 72, 4.0, grid (120, 0, 4, false));
    ASSERT_FALSE (r.rects.empty());
    expectRect (r.rects[0], 6, 6, 258, 120);
    EXPECT_TRUE (r.rects[0].panel);
    EXPECT_EQ (r.rects[0].colour, colours.panel);
    for (size_t i = 1; i < r.rects.size(); ++i)
        EXPECT_FALSE (r.rects[i].panel);
}

TEST (CrtRoll, BarAndBeatLinesOfAFourSecondSampleAt120)
{
    // beat 0.5 s = 30.375 units; x = nearest(t / 4 x 243 + 13), halves up.
    auto r = lay ({ note (60, 1.0, 1.5, 0) }, 59, 73, 4.0, grid (120, 0, 4, true));
    auto bars = r.withColour (colours.barLine);
    auto beats = r.withColour (colours.beatLine);
    EXPECT_EQ (lefts (bars), (std::vector<double> { 13, 135 }));  // t 0 and 2.0 (134.5 rounds up)
    EXPECT_EQ (lefts (beats), (std::vector<double> { 43, 74, 104, 165, 195, 226 }));
    for (const auto& line : bars)
        expectRect (line, line.x1, 6, line.x1 + 0.5, 120); // one device pixel at density 2
}

TEST (CrtRoll, NoteBarsCentredOnTheirRows)
{
    // 14 pitches: rows 108 / 14 high, notes 2 high.
    const double row = 108.0 / 14.0;
    std::vector<vd::ShapedNote> notes { note (60, 1.0, 1.5, 0), note (72, 3.9, 3.901, 3), note (66, 3.95, 5.0, 9) };
    auto r = lay (notes, 59, 73, 4.0, grid (120, 0, 4, true));

    // Pitch 60 from 1.0 to 1.5 s: x 74 (73.75), width 30 (30.375), y nearest(12.5 row + 8 - 1) = 103.
    auto keys = r.withColour (colours.family[0]);
    ASSERT_EQ (keys.size(), 1u);
    expectRect (keys[0], 74, 103, 104, 105);
    // A 1 ms note is 2 wide: x nearest(249.925) = 250, y nearest(0.5 row + 7) = 11.
    auto drums = r.withColour (colours.family[3]);
    ASSERT_EQ (drums.size(), 1u);
    expectRect (drums[0], 250, 11, 252, 13);
    // Clipped at 258: x nearest(252.9625) = 253, width 64 cut to 5; family 9 drawn as family 7.
    auto clipped = r.withColour (colours.family[7]);
    ASSERT_EQ (clipped.size(), 1u);
    expectRect (clipped[0], 253, 57, 258, 59);  // y nearest(6.5 row + 7) = 57
    EXPECT_NEAR (6.5 * row + 7, 57.142857, 1e-6);

    // Each bar is followed by its one-unit highlight.
    for (size_t i = 0; i + 1 < r.rects.size(); ++i)
        if (r.rects[i].colour == colours.family[0])
        {
            expectRect (r.rects[i + 1], 74, 103, 75, 105);
            EXPECT_EQ (r.rects[i + 1].colour, 0xff889098u);  // 0x10,0x20,0x30 half-way to white, halves to even
        }
}

TEST (CrtRoll, PianoStripRowsWithBlackKeys)
{
    const double row = 108.0 / 14.0;
    auto r = lay ({}, 59, 73, 4.0, grid (120, 0, 4, false));
    auto white = r.withColour (colours.whiteKey);
    auto black = r.withColour (colours.blackKey);
    // 59..72: B C C# D D# E F F# G G# A A# B C -> 5 black keys.
    EXPECT_EQ (white.size(), 9u);
    EXPECT_EQ (black.size(), 5u);
    // Drawn from the lowest pitch up: B (59) at the bottom, the highest (72, C) on top, A# (70)
    // two rows lower; a half-unit gap below each row.
    expectRect (white.front(), 6, 13 * row + 8, 10, 14 * row + 8 - 0.5);
    expectRect (white.back(), 6, 8, 10, 8 + row - 0.5);
    expectRect (black.back(), 6, 2 * row + 8, 10, 3 * row + 8 - 0.5);
}

TEST (CrtRoll, RowsAndNoteHeightsByRange)
{
    EXPECT_DOUBLE_EQ (vd::roll::rowHeight (60, 61), 108.0);
    EXPECT_DOUBLE_EQ (vd::roll::rowHeight (60, 62), 54.0);
    EXPECT_DOUBLE_EQ (vd::roll::rowHeight (40, 100), 1.8);

    // 60 pitches: notes 1.8 high, still placed on whole units; 300 pitches at density 2: half a unit.
    auto wide = lay ({ note (70, 0, 1, 1) }, 40, 100, 4.0, grid (120, 0, 4, false));
    auto n = wide.withColour (colours.family[1]);
    ASSERT_EQ (n.size(), 1u);
    EXPECT_NEAR (n[0].y2 - n[0].y1, 1.8, 1e-9);
    EXPECT_DOUBLE_EQ (n[0].y1, 60.0);  // nearest(29.5 x 1.8 + 8 - 0.9 = 60.2)

    auto tall = lay ({ note (70, 0, 1, 1) }, -100, 200, 4.0, grid (120, 0, 4, false));
    auto t = tall.withColour (colours.family[1]);
    ASSERT_EQ (t.size(), 1u);
    EXPECT_NEAR (t[0].y2 - t[0].y1, 0.5, 1e-9);
    EXPECT_NEAR (t[0].y1, 129.5 * 0.36 + 8 - 0.25, 1e-9);  // not rounded below one unit
}

TEST (CrtRoll, LinesDependOnTheGridAndTheScale)
{
    // Not found and no notes: no lines at all.
    auto none = lay ({}, 48, 72, 4.0, grid (120, 0, 4, false));
    EXPECT_TRUE (none.withColour (colours.barLine).empty());
    EXPECT_TRUE (none.withColour (colours.beatLine).empty());
    // Not found but with notes: the grid's current values.
    auto withNotes = lay ({ note (60, 0, 1, 0) }, 48, 72, 4.0, grid (120, 0, 4, false));
    EXPECT_EQ (withNotes.withColour (colours.barLine).size(), 2u);

    // 60 s at 120: beats 2.025 apart, so bar lines only, 8.1 apart: t = 0, 2, ..., 58.
    auto minute = lay ({}, 48, 72, 60.0, grid (120, 0, 4, true));
    EXPECT_EQ (minute.withColour (colours.barLine).size(), 30u);
    EXPECT_TRUE (minute.withColour (colours.beatLine).empty());
    // 600 s: bars 0.81 apart, nothing drawn.
    auto long10 = lay ({}, 48, 72, 600.0, grid (120, 0, 4, true));
    EXPECT_TRUE (long10.withColour (colours.barLine).empty());

    // A slow or missing tempo reads as 3 s beats.
    auto slow = lay ({}, 48, 72, 12.0, grid (10, 0, 2, true));
    EXPECT_EQ (lefts (slow.withColour (colours.barLine)), (std::vector<double> { 13, 135 }));  // t 0, 6
    EXPECT_EQ (lefts (slow.withColour (colours.beatLine)), (std::vector<double> { 74, 195 })); // 73.75, 195.25
}

TEST (CrtRoll, DownbeatShiftsTheLinesAndNamesTheBar)
{
    // Downbeat 0.3 s at 120: the line at -0.2 s is skipped, 0.3 s is a bar line (x nearest(31.225)).
    auto r = lay ({}, 48, 72, 4.0, grid (120, 0.3, 4, true));
    auto bars = r.withColour (colours.barLine);
    auto beats = r.withColour (colours.beatLine);
    ASSERT_FALSE (bars.empty());
    EXPECT_DOUBLE_EQ (bars[0].x1, 31.0);
    EXPECT_EQ (lefts (bars), (std::vector<double> { 31, 153 }));  // 0.3, 2.3 (152.725)
    ASSERT_FALSE (beats.empty());
    EXPECT_DOUBLE_EQ (beats[0].x1, 62.0);  // 0.8 s: 61.6
    EXPECT_EQ (beats.size(), 6u);          // 0.8 1.3 1.8, 2.8 3.3 3.8
}

TEST (CrtRoll, WithoutASampleNotesPileUpAtTheRightEdge)
{
    std::vector<vd::ShapedNote> notes { note (60, 0.0, 0.1, 0), note (62, 0.5, 0.6, 1) };
    vd::roll::View v { notes, 59, 63, 0, 0.0, grid (120, 0, 4, false), false, 0.0, 2 };
    Recorder r;
    vd::roll::layRoll (v, colours, r);
    EXPECT_DOUBLE_EQ (vd::roll::timeSpan (0, 0.0), 0.01);
    auto first = r.withColour (colours.family[0]);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_DOUBLE_EQ (first[0].x1, 13.0);
    EXPECT_DOUBLE_EQ (first[0].x2, 258.0);
    EXPECT_TRUE (r.withColour (colours.family[1]).empty());  // starts beyond the edge
}

TEST (CrtRoll, PlayCursorWrapsWithThePreview)
{
    auto still = lay ({}, 48, 72, 4.0, grid (120, 0, 4, false), false, 1.0);
    EXPECT_TRUE (still.withColour (vd::roll::cursorColour).empty());
    auto playing = lay ({}, 48, 72, 4.0, grid (120, 0, 4, false), true, 9.0);  // 9 mod 4 = 1 s
    auto cursor = playing.withColour (vd::roll::cursorColour);
    ASSERT_EQ (cursor.size(), 1u);
    expectRect (cursor[0], 74, 6, 75, 120);
    EXPECT_EQ (playing.rects.back().colour, vd::roll::cursorColour);  // drawn last
}

TEST (CrtRoll, HighlightGoesHalfWayToWhite)
{
    struct Case
    {
        std::uint32_t in, out;
    };
    // 0 -> 127.5 -> 128; 1 -> 128; 2 -> 128.5 -> 128; 3 -> 129; 255 stays; alpha becomes 255.
    for (const auto& c : { Case { 0xff000000, 0xff808080 }, Case { 0x00010203, 0xff808081 },
                           Case { 0xffffffff, 0xffffffff }, Case { 0x80102030, 0xff889098 } })
        EXPECT_EQ (vd::roll::highlight (c.in), c.out) << std::hex << c.in;
}
