/*
 * Checks the rules behind the settings rows without a screen. A step or reset takes a row number
 * and the current Values and returns a Change that describes what to write or open, and the tests
 * look into that Change. Palette, frame rate and eco mode have fields of their own, while the
 * other stored settings travel as key and value pairs. The row numbers are the positions in the
 * name table, apart from row 16, which is the version line. Further tests cover the text shown for
 * a value and the steps of parameters.
 */
#include <gtest/gtest.h>

#include "ui/text/SettingsRows.h"

namespace rows = vd::settings;

namespace
{
// The separator is a middle dot given as UTF-8 bytes, so it has to go through fromUTF8; the plain
// String constructor expects ASCII.
const juce::String eco = juce::String::fromUTF8 (" \xc2\xb7 ECO");

/** The "UI" value a change writes for a key, or -1 when it writes none. */
int written (const rows::Change& c, const char* key)
{
    for (const auto& [k, v] : c.ui)
        if (juce::String (k) == key)
            return v;
    return -1;
}

// Leaves out the refused and forgetOverlay flags, so a refused step can still count as changing
// nothing. The palette and frame rate are optionals, and ! asks whether they are present: a change
// to palette 0 is still a change.
bool changesNothing (const rows::Change& c)
{
    return c.ui.empty() && ! c.colors && ! c.clearColors && ! c.fps && ! c.eco && ! c.openTempo && ! c.openVersion;
}
} // namespace

TEST (SettingsRows, NamesAndTables)
{
    const char* names[] = { "COLORS",   "PIXELS",   "CRT",       "EGG",   "FRAME RATE", "ECO MODE",  "QUANTIZE",  "GRID",
                            "MIN LENGTH", "LEGATO", "DYNAMICS",  "TRANSPOSE", "TEMPO", "LOOK",       "MIDI FILES" };
    // The loop runs to rows::numRows, so the list above needs an entry for every row; with a row
    // added and no name here, it would read past the end.
    for (int r = 0; r < rows::numRows; ++r)
        EXPECT_STREQ (rows::kRowName[(size_t) r], names[r]);
    // The position is the stored look value, so the order matters as much as the words: 6 is POP
    // STAR and 9 is COZY.
    const char* looks[] = { "NATURE", "SHADES", "INTELLO", "LOVER", "CYBER", "3D", "POP STAR", "VACANCES", "SKATER", "COZY" };
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ (rows::LOOKS[(size_t) i], looks[i]);
}

TEST (SettingsRows, WrappingRowsWrapAtBothEnds)
{
    rows::Values v;
    struct Case
    {
        int row;
        const char* key; // nullptr: the palette
        int from, d, to;
    };
    // The cases fix the number of choices too: five palettes (0 to 4), three CRT settings (0 to 2)
    // and ten looks (0 to 9). Stepping back from 0 gives the last one.
    for (const auto& c : { Case { 0, nullptr, 0, -1, 4 }, Case { 0, nullptr, 4, +1, 0 }, Case { 0, nullptr, 2, +1, 3 },
                           Case { 2, "crt", 0, -1, 2 },   Case { 2, "crt", 2, +1, 0 },   Case { 2, "crt", 1, -1, 0 },
                           Case { 13, "look", 0, -1, 9 }, Case { 13, "look", 9, +1, 0 }, Case { 13, "look", 4, +1, 5 } })
    {
        // Back to the defaults on each pass, so a value set by the previous case cannot affect
        // this one.
        v = {};
        if (c.key == nullptr)
            v.colors = c.from;
        else if (c.row == 2)
            v.crt = c.from;
        else
            v.look = c.from;
        auto change = rows::step (c.row, c.d, v, false);
        if (c.key == nullptr)
        {
            ASSERT_TRUE (change.colors.has_value());
            EXPECT_EQ (*change.colors, c.to);
        }
        else
            EXPECT_EQ (written (change, c.key), c.to) << c.row << " " << c.from << " " << c.d;
    }
}

TEST (SettingsRows, PixelsStopAtTheEnds)
{
    struct Case
    {
        int from, d, to;
    };
    // A stored value outside 1 to 4 is brought into range before the step, not after it: 9 becomes
    // 4 and then 3, and 0 becomes 1 and then 2. Clamping afterwards would give 4 and 1.
    for (const auto& c : { Case { 1, -1, 1 }, Case { 1, +1, 2 }, Case { 4, +1, 4 }, Case { 4, -1, 3 }, Case { 3, +1, 4 },
                           Case { 9, -1, 3 }, Case { 0, +1, 2 } })
    {
        rows::Values v;
        v.pixels = c.from;
        EXPECT_EQ (written (rows::step (1, c.d, v, false), "pixels"), c.to) << c.from << " " << c.d;
    }
}

TEST (SettingsRows, EggCyclesHdPixel2d)
{
    struct Case
    {
        int egg3d, eggpx, d;
        int newEgg3d, newEggpx; // -1: not written
    };
    // Upwards the order is HD, PIXEL, 2D and back to HD. Two keys hold the three states: egg3d 0
    // means 2D whatever eggpx says, and with egg3d 1, eggpx picks HD or PIXEL. Going to 2D writes
    // only egg3d, while leaving it writes both, so an old eggpx cannot decide where the step
    // lands.
    for (const auto& c : { Case { 1, 0, -1, 0, -1 }, // HD down: 2D, eggpx kept
                           Case { 1, 0, +1, 1, 1 },  // HD up: PIXEL
                           Case { 1, 1, +1, 0, -1 }, // PIXEL up: 2D
                           Case { 1, 1, -1, 1, 0 },  // PIXEL down: HD
                           Case { 0, 1, +1, 1, 0 },  // 2D up: HD
                           Case { 0, 0, -1, 1, 1 } }) // 2D down: PIXEL
    {
        rows::Values v;
        v.egg3d = c.egg3d;
        v.eggpx = c.eggpx;
        auto change = rows::step (3, c.d, v, false);
        EXPECT_EQ (written (change, "egg3d"), c.newEgg3d) << c.egg3d << c.eggpx << c.d;
        EXPECT_EQ (written (change, "eggpx"), c.newEggpx) << c.egg3d << c.eggpx << c.d;
    }
}

TEST (SettingsRows, TogglesGoEitherWay)
{
    // With two choices both directions lead to the other one, so each check runs for -1 and +1.
    for (int d : { -1, +1 })
    {
        rows::Values v;
        v.fps = 30;
        EXPECT_EQ (rows::step (4, d, v, false).fps, 60);
        v.fps = 60;
        EXPECT_EQ (rows::step (4, d, v, false).fps, 30);
        // An unknown rate counts as 30 and therefore steps to 60. In the same way a midifiles
        // value of 7 counts as 1 and steps to 2.
        v.fps = 45;
        EXPECT_EQ (rows::step (4, d, v, false).fps, 60);

        v.midifiles = 1;
        EXPECT_EQ (written (rows::step (14, d, v, false), "midifiles"), 2);
        v.midifiles = 2;
        EXPECT_EQ (written (rows::step (14, d, v, false), "midifiles"), 1);
        v.midifiles = 7;
        EXPECT_EQ (written (rows::step (14, d, v, false), "midifiles"), 2);

        v.eco = false;
        EXPECT_EQ (rows::step (5, d, v, false).eco, true);
        v.eco = true;
        EXPECT_EQ (rows::step (5, d, v, false).eco, false); // ECO MODE itself still toggles in eco mode
    }
}

TEST (SettingsRows, EcoModeRefusesTheScreenRows)
{
    rows::Values v;
    v.eco = true;
    for (int row : { 1, 2, 3, 4 })
        for (int d : { -1, +1 })
        {
            auto c = rows::step (row, d, v, false);
            // Both checks are needed: the flag tells the caller that the step was turned down, and
            // the Change must carry nothing that could still be applied.
            EXPECT_TRUE (c.refused) << row;
            EXPECT_TRUE (changesNothing (c)) << row;
        }
    // Eco mode leaves these rows usable; row 5 above all has to be, since it is the switch that
    // turns eco mode off again.
    for (int row : { 0, 5, 13, 14 })
        EXPECT_FALSE (rows::step (row, 1, v, false).refused) << row;
}

TEST (SettingsRows, TempoAndVersionRows)
{
    rows::Values v;
    EXPECT_TRUE (rows::step (12, 1, v, false).openTempo);
    EXPECT_TRUE (rows::step (12, -1, v, false).openTempo);
    // The last argument decides whether the version row does something: with true it opens, with
    // false the same click changes nothing. The tempo row opens in both directions, and neither
    // row has a value to reset.
    EXPECT_TRUE (rows::step (16, 1, v, true).openVersion);
    EXPECT_TRUE (changesNothing (rows::step (16, 1, v, false)));
    EXPECT_TRUE (changesNothing (rows::reset (12, v)));
    EXPECT_TRUE (changesNothing (rows::reset (16, v)));

    // Without a known tempo the number passed in is ignored and a question mark stands in its
    // place. A known one is rounded to one decimal, 98.46 to 98.5.
    EXPECT_EQ (rows::tempoText (false, 120.0), juce::String::fromUTF8 ("? BPM \xe2\x96\xb6"));
    EXPECT_EQ (rows::tempoText (true, 98.46), juce::String::fromUTF8 ("98.5 BPM \xe2\x96\xb6"));
    EXPECT_EQ (rows::versionText ({}), "UP TO DATE");
    EXPECT_EQ (rows::versionText ("1.3.0"), juce::String::fromUTF8 ("1.3.0 AVAILABLE   \xe2\x96\xb6"));
    EXPECT_EQ (rows::withArrows ("X3"), juce::String::fromUTF8 ("\xe2\x97\x80 X3 \xe2\x96\xb6"));
}

TEST (SettingsRows, Resets)
{
    rows::Values v;
    // The palette is reset by clearing the stored choice, not by writing a number, so it has its
    // own flag.
    EXPECT_TRUE (rows::reset (0, v).clearColors);
    EXPECT_EQ (written (rows::reset (1, v), "pixels"), 3);
    EXPECT_EQ (written (rows::reset (2, v), "crt"), 1);
    // Two keys make up the EGG row, so its reset has to write both to get back to HD.
    EXPECT_EQ (written (rows::reset (3, v), "egg3d"), 1);
    EXPECT_EQ (written (rows::reset (3, v), "eggpx"), 0);
    EXPECT_EQ (rows::reset (4, v).fps, 30);
    EXPECT_EQ (rows::reset (5, v).eco, false);
    EXPECT_EQ (written (rows::reset (13, v), "look"), 0);
    EXPECT_EQ (written (rows::reset (14, v), "midifiles"), 1);
    v.eco = true;
    EXPECT_FALSE (rows::reset (4, v).fps.has_value()); // FRAME RATE resets only outside eco mode
    EXPECT_EQ (rows::reset (5, v).eco, false);

    // The overlay is rebuilt after PIXELS, CRT and ECO MODE.
    for (int row : { 1, 2, 5 })
        EXPECT_TRUE (rows::reset (row, {}).forgetOverlay && rows::step (row, 1, {}, false).forgetOverlay) << row;
    for (int row : { 0, 3, 4, 13, 14 })
        EXPECT_FALSE (rows::reset (row, {}).forgetOverlay || rows::step (row, 1, {}, false).forgetOverlay) << row;
}

TEST (SettingsRows, ValueTexts)
{
    struct Case
    {
        int row;
        rows::Values v;
        juce::String text;
    };
    // Builds a Values from the defaults and lets the given function change it, so a table entry
    // names only the fields that matter to its text.
    auto with = [] (auto fn)
    {
        rows::Values v;
        fn (v);
        return v;
    };
    // Values out of range show the nearest valid choice: pixels 7 reads X4 and look 12 reads COZY.
    // Eco mode shows the value in effect and adds its mark only where it overrides the setting:
    // pixels 3 becomes X2 with the mark, but 2 and 1 are within the limit and stay plain. "2D (NO
    // GPU)" appears only when 3D was wanted and failed; with egg3d 0 the text is just 2D.
    const Case cases[] = {
        { 0, with ([] (rows::Values& v) { v.colors = 0; }), "LAB" },
        { 0, with ([] (rows::Values& v) { v.colors = 1; }), "DARK" },
        { 0, with ([] (rows::Values& v) { v.colors = 2; }), "PHOSPHOR" },
        { 0, with ([] (rows::Values& v) { v.colors = 3; }), "AMBER" },
        { 0, with ([] (rows::Values& v) { v.colors = 4; }), "TOXIC" },
        { 1, with ([] (rows::Values& v) { v.pixels = 3; }), "X3" },
        { 1, with ([] (rows::Values& v) { v.pixels = 0; }), "X1" },
        { 1, with ([] (rows::Values& v) { v.pixels = 7; }), "X4" },
        { 1, with ([] (rows::Values& v) { v.pixels = 3; v.eco = true; }), "X2" + eco },
        { 1, with ([] (rows::Values& v) { v.pixels = 4; v.eco = true; }), "X2" + eco },
        { 1, with ([] (rows::Values& v) { v.pixels = 2; v.eco = true; }), "X2" },
        { 1, with ([] (rows::Values& v) { v.pixels = 1; v.eco = true; }), "X1" },
        { 2, with ([] (rows::Values& v) { v.crt = 0; }), "STRONG" },
        { 2, with ([] (rows::Values& v) { v.crt = 1; }), "LIGHT" },
        { 2, with ([] (rows::Values& v) { v.crt = 5; }), "OFF" },
        { 2, with ([] (rows::Values& v) { v.crt = 0; v.eco = true; }), "OFF" + eco },
        { 3, with ([] (rows::Values&) {}), "HD" },
        { 3, with ([] (rows::Values& v) { v.eggpx = 1; }), "PIXEL" },
        { 3, with ([] (rows::Values& v) { v.egg3d = 0; v.glFailed = true; }), "2D" },
        { 3, with ([] (rows::Values& v) { v.glFailed = true; v.eggpx = 1; }), "2D (NO GPU)" },
        { 3, with ([] (rows::Values& v) { v.eco = true; }), "2D" + eco },
        { 4, with ([] (rows::Values& v) { v.fps = 60; }), "60 FPS" },
        { 4, with ([] (rows::Values& v) { v.fps = 45; }), "30 FPS" },
        { 4, with ([] (rows::Values& v) { v.eco = true; }), "15-30" + eco },
        { 5, with ([] (rows::Values& v) { v.eco = true; }), "ON" },
        { 5, with ([] (rows::Values&) {}), "OFF" },
        { 13, with ([] (rows::Values& v) { v.look = 6; }), "POP STAR" },
        { 13, with ([] (rows::Values& v) { v.look = 12; }), "COZY" },
        { 14, with ([] (rows::Values& v) { v.midifiles = 2; }), "1 PER INSTRUMENT" },
        { 14, with ([] (rows::Values&) {}), "1 FILE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rows::valueText (c.row, c.v), c.text) << c.row << " " << c.text;
}

TEST (SettingsRows, ParameterStepsClampAndSnap)
{
    struct Case
    {
        juce::NormalisableRange<float> range;
        float from, step;
        int d;
        float to;
    };
    const juce::NormalisableRange<float> percent (0.0f, 100.0f, 1.0f), choice (0.0f, 5.0f, 1.0f),
        ms (0.0f, 250.0f, 1.0f), beats (0.0f, 1.0f, 0.01f), semis (-24.0f, 24.0f, 1.0f);
    // The step is in the parameter's own unit and the result is held inside the range: 98 + 5
    // would be 103 and ends at 100, and 2 - 5 would be -3 and ends at 0.
    for (const auto& c : { Case { percent, 100, 5, +1, 100 }, Case { percent, 0, 5, -1, 0 },
                           Case { percent, 98, 5, +1, 100 },  Case { percent, 50, 5, -1, 45 },
                           Case { choice, 5, 1, +1, 5 },      Case { choice, 0, 1, -1, 0 }, Case { choice, 3, 1, +1, 4 },
                           Case { ms, 250, 5, +1, 250 },      Case { ms, 2, 5, -1, 0 },
                           Case { beats, 1, 0.05f, +1, 1 },   Case { beats, 0, 0.05f, -1, 0 },
                           Case { beats, 0.5f, 0.05f, +1, 0.55f },
                           Case { semis, 24, 1, +1, 24 },     Case { semis, -24, 1, -1, -24 }, Case { semis, 0, 1, +1, 1 } })
    {
        // The function takes and returns the normalised 0 to 1 value, so the case is converted on
        // the way in and back on the way out. For semitones, 0 goes in as 0.5 and comes out as 25
        // / 48, about 0.521, which reads as 1. The tolerance covers float rounding.
        auto out = rows::steppedParameter (c.range, c.range.convertTo0to1 (c.from), c.step, c.d);
        EXPECT_NEAR (c.range.convertFrom0to1 (out), c.to, 1e-4) << c.from << " " << c.d;
    }
}
