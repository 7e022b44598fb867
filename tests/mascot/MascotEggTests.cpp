/*
 * Paints the 2D egg for a chosen outfit, pose and time and compares single pixels with known
 * colours, then checks the numbers behind the small sprites without painting them. A helper makes
 * new art for each probe, so no pixel carries over from one check to the next. The last test goes
 * through the whole screen: it renders once as a baseline, sets the hold in the environment and
 * renders again.
 */
#include <gtest/gtest.h>

#include <set>

#include "mascot/Egg2D.h"
#include "mascot/SceneProps.h"
#include "tests/ChromeTestHelpers.h"

using namespace vd::mascot;

// The 2D egg's outfits and moods, and the sprites' data, probed at hand-picked pixels.
namespace
{
// The default time of 1.0 falls outside a blink, so a probe for an outfit or a look sees open
// eyes.
EggArt paint (int look, EggSt pose = makePose ({ { "look", 0 } }), double t = 1.0)
{
    EggArt art;
    paintEgg (art, pose, look, t);
    return art;
}
} // namespace

TEST (MascotEgg, EachOutfitDrawsItsOwnPieces)
{
    // Columns and rows are the egg's own and may be negative: the visor is probed at column -7,
    // the pompom at row -1.
    struct Probe
    {
        int look, column, row;
        std::uint32_t colour;
        const char* what;
    };
    for (const auto& p : { Probe { 0, 2, 2, eggColour::shellOutline, "shell cap top" },
                           Probe { 1, 4, 19, eggColour::sunglasses, "dark lens" },
                           Probe { 1, 5, 18, eggColour::sunglassesLight, "lens highlight" },
                           Probe { 2, 3, 19, 0xffffc83au, "gold rim" },
                           Probe { 3, 4, 18, 0xffff3a8au, "heart lens" },
                           Probe { 4, -7, 17, 0xff0a6a8au, "visor frame" },
                           Probe { 4, -6, 19, 0xffffffffu, "visor's ninth pixel" },
                           Probe { 4, -5, 19, 0xff3ae8ffu, "visor light" },
                           Probe { 5, -7, 19, 0xffff3a3au, "red lens" },
                           Probe { 5, 7, 19, 0xff3a8affu, "blue lens" },
                           Probe { 6, 7, 17, 0xffffd23au, "star point" },
                           Probe { 7, -15, 11, 0xffffe83au, "flower centre" },
                           Probe { 7, -15, 9, 0xffff3a6au, "petal" },
                           Probe { 8, 17, 8, 0xff1d47b0u, "cap visor" },
                           Probe { 8, 0, 4, 0xffffffffu, "cap mark" },
                           Probe { 9, -2, -1, 0xffffa0e0u, "pompom" },
                           Probe { 9, 0, 9, 0xffff3a6au, "beanie rim stripe" } })
        EXPECT_EQ (paint (p.look).at (p.column, p.row), p.colour) << p.what;

    // Equal images collapse into one set entry, so a size of 10 proves that no two outfits match
    // anywhere in the list.
    std::set<std::vector<std::uint32_t>> distinct;
    for (int look = 0; look < 10; ++look)
    {
        const auto art = paint (look);
        distinct.insert ({ art.px.begin(), art.px.end() });
    }
    EXPECT_EQ (distinct.size(), 10u) << "every outfit looks different";
    EXPECT_EQ (paint (10).px, paint (0).px) << "an unknown look: no outfit, the shell cap";
    // This is the pixel that holds the shell outline under outfit 0; 0 means nothing was painted
    // there.
    EXPECT_EQ (paint (8).at (2, 2), 0u) << "the SKATER cap replaces the shell cap";
}

TEST (MascotEgg, MoodsBlinkBigAndHold)
{
    // Open eyes at t = 1 (pupil rows 19-21), a blink at t = 4.05, closed arcs when happy.
    EXPECT_EQ (paint (0, makePose ({}), 1.0).at (-7, 21), eggColour::ink);
    // Row 21 belongs to the open pupil, so losing its ink shows the blink. The time 4.05 is 0.05
    // past a multiple of 4, and 8.1 below is 0.1 past one.
    EXPECT_NE (paint (0, makePose ({}), 4.05).at (-7, 21), eggColour::ink);
    EXPECT_EQ (paint (0, makePose ({}), 4.05).at (-7, 19), eggColour::ink);
    EXPECT_EQ (paint (0, makePose ({ { "walk", 1 } }), 8.1).at (-7, 19), eggColour::ink) << "blinks while walking too";
    EXPECT_EQ (paint (0, makePose ({ { "happy", 1 } }), 1.0).at (-10, 20), eggColour::ink);
    // The pupil follows the look.
    EXPECT_EQ (paint (0, makePose ({ { "look", 1 } })).at (9, 21), eggColour::ink);
    // The same pixel under the opposite look must be free of ink, which rules out a pupil that
    // covers both positions.
    EXPECT_NE (paint (0, makePose ({ { "look", -1 } })).at (9, 21), eggColour::ink);
    // Strain: the chevron's tip (2, 1) lands at c + 7 + 1 on row 20 (right) and c - 7 - 1 (left).
    const auto strain = paint (0, makePose ({ { "strain", 1 } }));
    // Here c is 0, so the tips land at 0 + 7 + 1 = 8 and 0 - 7 - 1 = -8.
    EXPECT_EQ (strain.at (8, 20), eggColour::ink);
    EXPECT_EQ (strain.at (-8, 20), eggColour::ink);

    // Big: two rows taller (from row 4) and wider; the face keeps its rows.
    EXPECT_NE (paint (9).at (19, 20), eggColour::skinLight);
    // Any colour passes: the check only asks that the wide body reaches column 19.
    EXPECT_EQ (paint (0, makePose ({ { "big", 1 } })).at (19, 20) != 0u, true);
    EXPECT_EQ (paint (0, makePose ({ { "big", 1 } })).at (-7, 21), eggColour::ink);

    // The forced hold: raised arms and the waveform between them, mouth open.
    const auto held = paint (0, withHoldOverride (makePose ({ { "happy", 1 } }), "30"));
    // The forced hold of 30 shows on row 30: waveform at column 0, arm skin at 9 and its outline
    // at 11.
    EXPECT_EQ (held.at (0, 30), eggColour::wave);
    EXPECT_EQ (held.at (9, 30), eggColour::skinLight);
    EXPECT_EQ (held.at (11, 30), eggColour::skinOutline);
    EXPECT_EQ (held.at (-11, 31), eggColour::skinOutline);
    auto holding = makePose ({ { "hold", 30 } });
    // The builder leaves this flag false even when a hold is given, so it has to be set by hand.
    holding.holding = true;
    EXPECT_NE (paint (0, holding).at (0, 30), eggColour::wave) << "no waveform while holding the sample";
    // Without a hold the arms hang at rows 43 to 45.
    EXPECT_EQ (paint (0).at (15, 44), eggColour::skinOutline);
}

TEST (MascotEgg, SpriteData)
{
    EXPECT_EQ (poopDark (0xffffffffu), 0xff8c8c8cu);  // 0.55 x 255 = 140.25
    EXPECT_EQ (poopLight (0xffffffffu), 0xffffffffu);
    EXPECT_EQ (poopLight (0xff000000u), 0xff595959u);  // 255 x 0.35 = 89.25
    const auto boxes = poopBoxes (100, 0xffffffffu, 0xffa8b0ffu);
    EXPECT_EQ (boxes.size(), 51u + 4u);
    EXPECT_EQ (boxes[0].x, 104);  // row 0 starts at x + 2 x 2
    EXPECT_EQ (boxes[0].colour, 0xff8c8c8cu);
    // White passes through poopLight unchanged, so base and highlight cannot be told apart here.
    EXPECT_EQ (boxes[1].colour, 0xffffffffu) << "no visible highlight on white";

    // Negative is upwards. At 0.2 the half sine gives about -7.8; 0.5 is past its length of 0.35,
    // so the result there is exactly 0.
    EXPECT_NEAR (iconBounce (0.2), -8 * std::sin (3.14159265358979 * 0.2 / 0.35), 1e-9);
    EXPECT_EQ (iconBounce (0.5), 0.0);
    const auto half = iconBoxes (9 - 4.5, 0, 0.5, 0.0, 2);
    EXPECT_EQ (half[0].w, 7);  // 13 x 0.5 to the nearest
    EXPECT_EQ (half[0].h, 11);

    const Measure w = [] (const juce::String& s) { return (4.0f * (float) s.length() - 1.0f) * 1.25f; };
    EXPECT_EQ (fitIconLabel ("loop", w), "LOOP");
    // With this measure 14 characters take 68.75, rounded up to 69, and 15 take 73.75, rounded up
    // to 74, so 14 is the most that 70 allows.
    const auto fitted = fitIconLabel ("a very long sample name", w);
    EXPECT_TRUE (fitted.endsWith (".."));
    EXPECT_LE (std::ceil (w (fitted)), 70.0f);
    // One more letter before the dots must be too wide, which proves that the label was not cut
    // shorter than needed.
    EXPECT_GT (std::ceil (w (fitted.dropLastCharacters (2) + "X..")), 70.0f);
    // Label positions are held inside the scene: never left of 2 here, and 244 + 60 = 304 on the
    // right. In between the label is centred 9 units right of the icon's x: 100 + 9 - 10 = 99.
    EXPECT_EQ (iconLabelX (-10, 60), 2);
    EXPECT_EQ (iconLabelX (290, 60), 244);
    EXPECT_EQ (iconLabelX (100, 20), 99);

    const auto whole = littleEggBoxes (114, 116, 0, 0), cracked = littleEggBoxes (114, 116, 1, 1);
    EXPECT_LT (cracked.size(), whole.size());
    // A whole egg would start at 116 - 11 = 105; without four rows the first box starts at 109.
    EXPECT_EQ (cracked.front().y, 116 + 4 - 11) << "the top four rows are broken off";
}

TEST (MascotEgg, TheScreenDrawsTheForcedHoldEveryFrame)
{
    vdtest::ChromeScreen s;
    s.screen.renderNow();
    // The last terms are the egg's own column 0 and row 30, the pixel probed in the hold check
    // above; 0.25 moves the probe off the pixel's edge.
    const auto idle = s.at (7 + 128 + 25 + 0.25f, 23 + 74 + 30 + 0.25f);
    EXPECT_NE (idle, eggColour::wave);
    // The screen has already drawn once, so the hold must be looked up anew while rendering. The
    // guard needs a name, because a temporary would end at the semicolon, before the second
    // render.
    vdtest::ScopedEnv hold ("VD_EGG_HOLD", juce::String ("30"));
    s.screen.renderNow();
    EXPECT_EQ (s.at (7 + 128 + 25 + 0.25f, 23 + 74 + 30 + 0.25f), eggColour::wave);
    EXPECT_EQ (s.at (7 + 128 + 25 + 9.25f, 23 + 74 + 30 + 0.25f), eggColour::skinLight);
}
