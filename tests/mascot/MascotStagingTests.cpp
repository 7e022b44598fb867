/*
 * Stages the egg's scene at chosen clock times for the letters A to E and checks the pose, the
 * egg's position and the two lists of things to draw, under and over the egg. Each test fills a
 * frame's input, runs it and looks up entries in the result; to see another moment it changes the
 * clock and runs the same frame again. The state stays in the frame between runs. Pointers found
 * in a result are good only until the next run, so they are looked up again after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mascot/SceneScript.h"
#include "ui/pixel/Palette.h"

using namespace vd::mascot;
using vd::palette::FAM;

// The job script at chosen clock times: values worked out by hand from the script's formulas.
namespace
{
// The bitmap font's width at text scale 1.25: (4 n - 1) x 1.25.
const Measure bitmapWidth = [] (const juce::String& s) { return (4.0f * (float) s.length() - 1.0f) * 1.25f; };

struct Frame
{
    SceneInput in;
    SceneState state;
    SceneResult r;

    // Palette 0 is selected first because the expected colours are read from the palette's own
    // tables.
    Frame (char letter, std::optional<double> clock, double t = 0.0)
    {
        vd::palette::selectLivePalette (0);
        in.letter = letter;
        in.clock = clock;
        in.t = t;
        in.families = familyList (0);
    }
    Frame& run()
    {
        // The old result is overwritten, while the state carries on into the next run. Tests also
        // step the clock backwards, so the outcome has to follow from the clock and not from the
        // order of runs.
        r = stageScene (in, state, bitmapWidth);
        return *this;
    }
    // Entries keep their list order, so an index in a test is also the drawing order within that
    // kind. The pointers lead into this frame's result and must not outlive it.
    std::vector<const Draw*> all (Draw::Kind kind, bool over) const
    {
        std::vector<const Draw*> found;
        // The conditional picks one of two existing lists without copying it; a copy would leave
        // the collected addresses dangling.
        for (const auto& d : over ? r.over : r.under)
            if (d.kind == kind)
                found.push_back (&d);
        return found;
    }
    // Only the over list is searched, for the first exact match. Null means the text is not on
    // screen, so tests assert on it before reading a field.
    const Draw* text (const juce::String& label) const
    {
        for (const auto& d : r.over)
            if (d.kind == Draw::text && d.label == label)
                return &d;
        return nullptr;
    }
};

vd::ShapedNote shapedNote (int pitch, double start, int family)
{
    vd::ShapedNote n;
    n.pitch = pitch;
    n.start = start;
    n.family = family;
    return n;
}
} // namespace

TEST (MascotStaging, FamilyListAndLetter)
{
    EXPECT_EQ (familyList (0), (std::vector<int> { 0, 3, 2, 4 }));
    // The bits are given as 7, 1, 5 but come out in rising order; an empty mask gives the fixed
    // default order above, which is not sorted.
    EXPECT_EQ (familyList ((1u << 7) | (1u << 1) | (1u << 5)), (std::vector<int> { 1, 5, 7 }));
    // The letter in front of the colon wins over the fallback.
    EXPECT_EQ (sceneLetter ("C:4", 'A'), 'C');
    EXPECT_EQ (sceneLetter ("", 'E'), 'E');
}

TEST (MascotStaging, TheSampleIsShownGrabbedHeldSwallowedAndChewed)
{
    {
        Frame f ('A', 0.5);
        f.run();
        EXPECT_EQ (f.r.pose, makePose ({ { "look", 0 }, { "open", 1 } }));
        const auto* caption = f.text ("MIAM?");
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->x, 141);  // nearest(128 + 25 - ceil(23.75) / 2)
        EXPECT_EQ (caption->y, 62);
        EXPECT_EQ (caption->colour, 0xff8fe9ffu);
        auto icons = f.all (Draw::icon, true);
        ASSERT_EQ (icons.size(), 1u);
        // This is 9 units left of 153, the point on which the caption is centred too.
        EXPECT_EQ (icons[0]->x, 144);
        EXPECT_NEAR (icons[0]->y, 22.0, 1e-9);  // sin(0) and a full hop done: 22 - 3 sin(pi)
        EXPECT_EQ (icons[0]->a, 5.0);
        EXPECT_EQ (icons[0]->b, 1.0);
        EXPECT_TRUE (icons[0]->flag);
    }
    struct IconCase
    {
        double T;
        std::optional<int> hold;
        bool holding;
        int open;
        double y, scale;
    };
    // In the three held cases the icon's y is the hold plus 63: 43 gives 106, 41 gives 104, 34
    // gives 97. Arms and icon must move together, or the egg would seem to let go. At 1.4 there is
    // no hold yet and the icon falls by itself.
    for (const auto& c : { IconCase { 1.4, {}, false, 1, 42.5, 0.9 }, IconCase { 1.9, 43, true, 0, 106, 0.8 },
                           IconCase { 2.0, 41, true, 0, 104, 0.8 }, IconCase { 2.85, 34, true, 3, 97, 0.8 * 2.0 / 3.0 } })
    {
        Frame f ('A', c.T);
        f.run();
        EXPECT_EQ (f.r.pose.hold, c.hold) << c.T;
        EXPECT_EQ (f.r.pose.holding, c.holding) << c.T;
        EXPECT_EQ (f.r.pose.open, c.open) << c.T;
        auto icons = f.all (Draw::icon, true);
        ASSERT_EQ (icons.size(), 1u) << c.T;
        EXPECT_NEAR (icons[0]->y, c.y, 1e-9) << c.T;
        EXPECT_NEAR (icons[0]->b, c.scale, 1e-9) << c.T;
        EXPECT_FALSE (icons[0]->flag) << c.T;
    }
    {
        Frame f ('B', 4.6, 0.0);
        f.run();
        EXPECT_EQ (f.r.pose, makePose ({ { "open", 0 }, { "cheek", 1 }, { "happy", 1 } }));
        auto meters = f.all (Draw::chewMeter, true);
        ASSERT_EQ (meters.size(), 1u);
        EXPECT_NEAR (meters[0]->a, 0.5, 1e-12);  // (4.6 - 3.2) / 2.8
        // The clock stays at 4.6, which alone would give 0.5, so the 0.25 can only come from the
        // progress.
        f.in.progress = 0.25;
        f.run();
        EXPECT_EQ (f.all (Draw::chewMeter, true)[0]->a, 0.25) << "the phase's progress wins";
    }
}

TEST (MascotStaging, ScenarioCDropsTheSampleSlowly)
{
    Frame f ('C', 1.6);
    f.run();
    EXPECT_EQ (f.r.pose, makePose ({ { "open", 3 }, { "look", 0 } }));
    ASSERT_EQ (f.r.over.size(), 1u) << "the falling icon of the grab is dropped";
    // The fall is quadratic: half of the time covers only a quarter of the 71 units.
    EXPECT_NEAR (f.r.over[0].y, 39.75, 1e-9);  // a = 0.5: 22 + 71 / 4
    EXPECT_EQ (f.r.over[0].b, 1.0);
    f.in.clock = 2.0;
    f.run();
    // Here a is 0.5 / 0.6 = 0.833, past the 0.7 where shrinking starts, so the scale is 1 - 0.444
    // = 0.556. At a = 0.5 above it was still 1.
    EXPECT_NEAR (f.r.over[0].b, 1.0 - (0.5 / 0.6 - 0.7) / 0.3, 1e-9);
    f.in.clock = 2.6;
    f.run();
    // The chewing pose starts before the icon has gone, so both must appear in the same frame.
    EXPECT_EQ (f.r.pose, makePose ({ { "cheek", 1 }, { "happy", 1 }, { "open", 0 } }));
    auto icons = f.all (Draw::icon, true);
    ASSERT_EQ (icons.size(), 1u) << "the swallow icon is still drawn";
    EXPECT_NEAR (icons[0]->y, 102, 1e-9);  // b = 1/7: hold nearest(39) + 63
}

TEST (MascotStaging, ScenarioAStrainsPoopsAndWalksOff)
{
    Frame f ('A', 6.5, 0.02);
    f.run();
    EXPECT_EQ (f.r.pose, makePose ({ { "strain", 1 }, { "squat", 0 }, { "cheek", 1 } }));
    // The shake steps one unit to either side of 128 by the parity of floor(20 t): at t = 0.02
    // that is 0, even, so 127; at t = 0.06 it is 1, odd, so 129.
    EXPECT_EQ (f.r.x, 127);
    ASSERT_NE (f.text ("HNNNG..."), nullptr);
    EXPECT_EQ (f.text ("HNNNG...")->x, 176);
    ASSERT_NE (f.text ("PLOP!"), nullptr);
    auto poops = f.all (Draw::poop, false);
    ASSERT_EQ (poops.size(), 1u);
    EXPECT_EQ (poops[0]->x, 114);
    EXPECT_EQ (poops[0]->colour, 0xffa03affu);
    EXPECT_TRUE (f.all (Draw::roll, false).empty());

    f.in.t = 0.06;  // floor(1.2) = 1, floor(1.5) = 1
    f.run();
    EXPECT_EQ (f.r.pose.squat, 1);
    EXPECT_EQ (f.r.x, 129);

    f.in.clock = 7.6;  // walk-off half way
    f.run();
    // Half way from 128 to 254 is 191. The time is still 0.06, so a leftover shake would show as
    // 192.
    EXPECT_EQ (f.r.x, 191);
    EXPECT_EQ (f.r.pose, makePose ({ { "walk", 1 }, { "happy", 1 } }));

    f.in.clock = 9.75;  // r = 0.5
    f.run();
    EXPECT_EQ (f.r.x, 254);
    EXPECT_EQ (f.r.pose, makePose ({ { "happy", 1 } }));
    ASSERT_EQ (f.all (Draw::roll, false).size(), 1u);
    EXPECT_NEAR (f.all (Draw::roll, false)[0]->a, 0.5, 1e-12);
    // The poop stays in place while the roll opens; in scenario B the poops are gone by then.
    EXPECT_EQ (f.all (Draw::poop, false).size(), 1u);
    // The up arrow is built from its code point, so the label does not depend on the encoding of
    // this source.
    const auto drag = juce::String::charToString ((juce::juce_wchar) 0x2191) + " DRAG ME";
    ASSERT_NE (f.text (drag), nullptr);
    EXPECT_EQ (f.text (drag)->colour, vd::palette::P[18]);
    EXPECT_EQ (f.text ("PLOP!"), nullptr);
}

TEST (MascotStaging, ScenarioBPoopsOnePerFamilyFromTheRight)
{
    Frame f ('B', 8.0);
    f.run();
    auto poops = f.all (Draw::poop, false);
    // They come 0.35 apart, so the fourth is due at 8.25 and must not show yet.
    ASSERT_EQ (poops.size(), 3u);  // 7.2, 7.55, 7.9
    // The order is that of the default family list, 0, 3, 2, 4, and not that of the colour table.
    const std::uint32_t colours[] { FAM[0], FAM[3], FAM[2], FAM[4] };
    for (size_t j = 0; j < poops.size(); ++j)
    {
        EXPECT_EQ (poops[j]->x, 112 - 20 * (int) j);
        EXPECT_EQ (poops[j]->colour, colours[j]);
    }
    f.in.clock = 9.6;  // r = 0.5: all four, 20 units further left
    f.run();
    poops = f.all (Draw::poop, false);
    ASSERT_EQ (poops.size(), 4u);
    // The fourth started at 112 - 3 x 20 = 52, and 20 further left is 32.
    EXPECT_EQ (poops[3]->x, 32);
    EXPECT_TRUE (f.all (Draw::roll, false).empty());
    f.in.clock = 10.5;
    f.run();
    EXPECT_TRUE (f.all (Draw::poop, false).empty());
    ASSERT_EQ (f.all (Draw::roll, false).size(), 1u);
    EXPECT_NEAR (f.all (Draw::roll, false)[0]->a, 0.5, 1e-12);

    f.in.families = { 6 };  // one family colours every poop alike
    // By 8.4 the default list would have put out all four, so a single poop here is due to the
    // list's length and not to the time.
    f.in.clock = 8.4;
    f.run();
    poops = f.all (Draw::poop, false);
    ASSERT_EQ (poops.size(), 1u) << "one poop per family";
    EXPECT_EQ (poops[0]->colour, FAM[6]);
}

TEST (MascotStaging, ScenarioCGlowsThenLaysALittleEgg)
{
    Frame f ('C', 6.5, 0.3);  // floor(2.4) = 2: list entry 2 is BASS
    f.run();
    auto glows = f.all (Draw::glow, true);
    ASSERT_EQ (glows.size(), 1u);
    // The count picks an entry of the family list, and the family there picks the colour: entry 1
    // would give family 3.
    EXPECT_EQ (glows[0]->colour, FAM[2]);
    EXPECT_EQ (glows[0]->x, 128);
    f.in.clock = 7.7;
    f.run();
    EXPECT_EQ (f.r.pose, makePose ({ { "strain", 1 }, { "squat", 1 } }));
    auto eggs = f.all (Draw::littleEgg, true);
    ASSERT_EQ (eggs.size(), 1u);
    EXPECT_NEAR (eggs[0]->a, 0.5, 1e-12);
    // The second value is still 0 while the egg is being laid and has reached 0.4 by 9.2.
    EXPECT_EQ (eggs[0]->b, 0.0);
    f.in.clock = 9.2;
    f.run();
    EXPECT_EQ (f.r.pose, makePose ({ { "happy", 1 } }));
    EXPECT_NEAR (f.all (Draw::littleEgg, true)[0]->b, 0.4, 1e-12);
    EXPECT_TRUE (f.all (Draw::roll, false).empty());
    f.in.clock = 10.5;
    f.run();
    EXPECT_TRUE (f.all (Draw::littleEgg, true).empty());
    EXPECT_EQ (f.r.x, 254);
}

TEST (MascotStaging, ScenariosDAndEFlyTheNotesIntoTheRoll)
{
    const std::vector<vd::ShapedNote> notes { shapedNote (60, 1.0, 2) };
    auto setUp = [&] (Frame& f) {
        // The input keeps a pointer to the notes, so the vector has to live at least as long as
        // the frame's runs.
        f.in.notes = &notes;
        f.in.duration = 4.0;
        // Pitch 60 is the middle of 47 to 73, and a start of 1.0 in 4.0 is a quarter of the way
        // along, which fixes the landing point used below.
        f.in.rollLo = 47;
        f.in.rollHi = 73;
    };
    {
        Frame f ('D', 6.9);
        f.run();
        EXPECT_EQ (f.r.pose, makePose ({ { "cheek", 1 }, { "big", 1 }, { "happy", 1 } }));
    }
    {
        // r = 0.5: landing (73.75, 59.92); x = 153 - 39.625; y = 104 - 22.04 - 20.
        Frame f ('D', 8.0);
        setUp (f);
        f.run();
        auto squares = f.all (Draw::rect, false);
        ASSERT_EQ (squares.size(), 1u);
        // Half way from 153 to 73.75 is 113.375, which rounds to 113. Downwards, 104 less 22.04
        // and less the arc's full 20 is 61.96, which rounds to 62.
        EXPECT_EQ (squares[0]->x, 113);
        EXPECT_EQ (squares[0]->y, 62);
        EXPECT_EQ (squares[0]->w, 2);
        EXPECT_EQ (squares[0]->colour, FAM[2]);
        EXPECT_EQ (f.r.pose, makePose ({ { "open", 3 }, { "look", 0 } }));
        EXPECT_EQ (f.text ("BUUURP!"), nullptr);
        // The clock goes back to 7.8, where the shout is still on screen; at 8.0 it was over.
        f.in.clock = 7.8;
        f.run();
        EXPECT_NE (f.text ("BUUURP!"), nullptr);
        f.in.clock = 8.7;
        f.run();
        // The flying squares end once they have landed, and from then on the roll stands in their
        // place.
        EXPECT_TRUE (f.all (Draw::rect, false).empty());
        EXPECT_EQ (f.all (Draw::roll, false).size(), 1u);
    }
    {
        // Burst, r = 0.5 from c = 148 with an arc of 26: x = 148 - 37.125, y = 104 - 26 - 22.04.
        Frame f ('E', 8.4);
        setUp (f);
        f.run();
        auto squares = f.all (Draw::rect, false);
        ASSERT_EQ (squares.size(), 1u);
        // 148 - 37.125 = 110.875 rounds to 111, and 55.96 rounds to 56. The landing point is the
        // same as in scenario D; only the start and the arc differ.
        EXPECT_EQ (squares[0]->x, 111);
        EXPECT_EQ (squares[0]->y, 56);
        EXPECT_EQ (f.r.pose, makePose ({ { "happy", 1 } }));
    }
    {
        Frame f ('E', 7.7);
        f.run();
        auto sparkles = f.all (Draw::rect, false);
        ASSERT_EQ (sparkles.size(), 8u) << "no display notes: only the sparkles";
        // The eight sparkles lie on a circle around (153, 102). Entry 0 is straight to the right,
        // 153 + 12 = 165, and entry 2 is a quarter turn on, straight down, 102 + 12 = 114.
        EXPECT_EQ (sparkles[0]->x, 165);  // R = 12
        EXPECT_EQ (sparkles[0]->y, 102);
        EXPECT_EQ (sparkles[2]->x, 153);
        EXPECT_EQ (sparkles[2]->y, 114);
        EXPECT_EQ (sparkles[0]->colour, vd::palette::P[15]);
        ASSERT_NE (f.text ("POP!"), nullptr);
        EXPECT_TRUE (f.all (Draw::roll, false).empty());
    }
    {
        Frame f ('E', 6.9, 0.0);  // a = 0.5625, m = 1, floor(0) even: 128 - 2
        f.run();
        // The shake is 2 units here, against 1 in scenario A.
        EXPECT_EQ (f.r.x, 126);
        EXPECT_EQ (f.r.pose, makePose ({ { "cheek", 1 }, { "big", 1 }, { "strain", 1 }, { "squat", 0 } }));
        EXPECT_NE (f.text ("HNNNNNG!!"), nullptr);
    }
    {
        std::vector<vd::ShapedNote> many (200, shapedNote (60, 0.5, 9));
        Frame f ('D', 8.0);
        setUp (f);
        // This has to come after setUp, which points the input at the single note.
        f.in.notes = &many;
        f.run();
        auto squares = f.all (Draw::rect, false);
        EXPECT_EQ (squares.size(), 160u) << "only the first 160 fly";
        // Family 9 is drawn as 7, so a number that is too high cannot reach past that colour in
        // the table.
        EXPECT_EQ (squares[0]->colour, FAM[7]) << "the family is clamped to 0..7";
    }
}

TEST (MascotStaging, AnUnknownLetterStandsStillWithoutRoll)
{
    // At 8.0 scenario B already has three poops under the egg, so slipping into its branch would
    // show in the last check.
    Frame f ('Z', 8.0);
    f.run();
    EXPECT_EQ (f.r.x, 128);
    EXPECT_EQ (f.r.pose, EggSt {});
    EXPECT_TRUE (f.r.under.empty());
}
