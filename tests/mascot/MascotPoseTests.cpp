/*
 * Follows a pose from name and value pairs to the numbers handed to the 3D renderer, without
 * drawing anything. A pose is built, may have its hold forced, and is then turned into a block of
 * floats for one moment in time. The last test covers the separate choice of render size and big
 * pixels. Expected values are worked out by hand from the formulas, with inputs picked on both
 * sides of each clamp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mascot/EggPose.h"
#include "mascot/Egg3DPose.h"

using namespace vd::mascot;

TEST (MascotPose, BuilderTakesPairsInOrderAndIgnoresUnknownNames)
{
    // The mood comes from the name and not from its value: strain is given 0 and still replaces
    // the happy that was set just before it.
    const auto p = makePose ({ { "walk", 1 }, { "look", -1 }, { "open", 3 }, { "cheek", 1 }, { "big", 1 },
                               { "squat", 2 }, { "happy", 7 }, { "strain", 0 }, { "hold", 27 }, { "wobble", 9 } });
    EXPECT_EQ (p.walk, 1);
    EXPECT_EQ (p.look, -1);
    EXPECT_EQ (p.open, 3);
    EXPECT_EQ (p.cheek, 1);
    EXPECT_EQ (p.big, 1);
    EXPECT_EQ (p.squat, 2);
    EXPECT_EQ (p.mood, moodStrain) << "the later of happy and strain wins";
    EXPECT_EQ (p.hold, 27);
    // Giving a hold does not mean holding the sample; that flag is left to the caller.
    EXPECT_FALSE (p.holding);
    EXPECT_EQ (makePose ({ { "strain", 1 }, { "happy", 0 } }).mood, moodHappy);
    EXPECT_EQ (makePose ({}), EggSt {}) << "a fresh pose starts all zero with no hold";
}

TEST (MascotPose, HoldOverrideOpensTheMouthAndKeepsHolding)
{
    // Mood, mouth and flag all start away from their defaults, so what the override changes and
    // what it keeps both show.
    auto p = makePose ({ { "happy", 1 }, { "open", 3 } });
    p.holding = true;
    EXPECT_EQ (withHoldOverride (p, ""), p);
    // Null is accepted and gives the pose back unchanged, mood and open mouth included.
    EXPECT_EQ (withHoldOverride (p, nullptr), p);
    const auto forced = withHoldOverride (p, "30");
    EXPECT_EQ (forced.hold, 30);
    EXPECT_EQ (forced.open, 1);
    EXPECT_EQ (forced.mood, moodNone);
    EXPECT_TRUE (forced.holding);
}

TEST (MascotPose, PoseBlockForTheRenderer)
{
    // Without a hold, at t = 2 (no blink: fmod(2, 4) = 2).
    auto p = makePose ({ { "open", 3 }, { "cheek", 1 }, { "big", 1 }, { "squat", 2 }, { "look", 1 }, { "walk", 1 }, { "happy", 1 } });
    auto b = vd::egg3d::poseBlock (p, 2.0);
    EXPECT_FLOAT_EQ (b.mo, 1.0f);       // mo = 0.05 + 0.95
    EXPECT_FLOAT_EQ (b.mwd, 0.6f);       // mwd with cheek
    EXPECT_FLOAT_EQ (b.happy, 1.0f);       // happy
    EXPECT_FLOAT_EQ (b.blink, 0.0f);       // blink
    EXPECT_FLOAT_EQ (b.hold, 0.0f);       // hold
    EXPECT_FLOAT_EQ (b.waveOn, 0.0f);       // waveOn
    EXPECT_FLOAT_EQ (b.ws, 1.0f);       // ws
    EXPECT_FLOAT_EQ (b.walk, 3.2f);       // walk = 1.6 t
    EXPECT_FLOAT_EQ (b.big, 0.8f);       // big
    EXPECT_FLOAT_EQ (b.squash, 1.0f);      // squash = 0.5 squat
    // These come to about 0.279 and 0.029; the tolerance covers the step from double to float.
    EXPECT_NEAR (b.ya, 0.22 + 0.06 * std::sin (1.4), 1e-6);
    EXPECT_NEAR (b.pb, 0.03 * std::sin (1.8), 1e-6);
    EXPECT_FLOAT_EQ (b.gazeX, 0.8f);
    EXPECT_FLOAT_EQ (b.tm, 2.0f);
    EXPECT_FLOAT_EQ (b.wposZ, 1.0f);

    // Strain counts as a mood for the renderer; the blink peaks at f = 0.075.
    b = vd::egg3d::poseBlock (makePose ({ { "strain", 1 } }), 8.075);
    EXPECT_FLOAT_EQ (b.happy, 1.0f);
    // 8.075 is two periods of 4 plus 0.075, and the tolerance covers the rounding of that
    // remainder.
    EXPECT_NEAR (b.blink, 1.0, 1e-4);
    // With open at 0, mo falls to its base of 0.05, to which open 3 added 0.95 above.
    EXPECT_NEAR (b.mo, 0.05, 1e-6);
    EXPECT_FLOAT_EQ (b.mwd, 0.3f);

    // Hold 27: u = 1.4 - 2.86 x 25 / 61 = 0.22787; hold = clamp01(0.54787 / 0.35) = 1; ws = 0 (u > 0.06).
    p = makePose ({ { "hold", 27 } });
    b = vd::egg3d::poseBlock (p, 1.0);
    EXPECT_FLOAT_EQ (b.hold, 1.0f);
    EXPECT_FLOAT_EQ (b.ws, 0.0f);
    // The flag is false here and waveOn is still 0, while hold 43 below gives 1 with the same
    // flag, so the height counts too.
    EXPECT_FLOAT_EQ (b.waveOn, 0.0f);
    EXPECT_NEAR (b.wposY, 0.227869, 1e-5);
    EXPECT_FLOAT_EQ (b.wposZ, 0.9f);

    // Hold 43: u = 1.4 - 2.86 x 41 / 61 = -0.52230; hold = 0; ws = clamp01(0.58230 / 0.3) = 1; z = 1.
    p = makePose ({ { "hold", 43 } });
    b = vd::egg3d::poseBlock (p, 1.0);
    EXPECT_FLOAT_EQ (b.hold, 0.0f);
    EXPECT_FLOAT_EQ (b.ws, 1.0f);
    EXPECT_FLOAT_EQ (b.waveOn, 1.0f) << "the waveform shows when the egg is not holding the sample";
    EXPECT_FLOAT_EQ (b.wposZ, 1.0f);
    // Only the flag changes, so it alone must switch waveOn off.
    p.holding = true;
    EXPECT_FLOAT_EQ (vd::egg3d::poseBlock (p, 1.0).waveOn, 0.0f);

    // Hold 36: u = 1.4 - 2.86 x 34 / 61 = -0.19410; ws = 0.84699; z = 1 - 0.1 x 0.10590 / 0.36 = 0.97058.
    b = vd::egg3d::poseBlock (makePose ({ { "hold", 36 } }), 1.0);
    // Hold 36 lies between the limits of all three ramps, so this case checks their slopes where
    // the two above check their ends.
    EXPECT_NEAR (b.ws, 0.846994, 1e-5);
    EXPECT_NEAR (b.wposZ, 0.970583, 1e-5);
    EXPECT_NEAR (b.hold, 0.125902 / 0.35, 1e-5);
}

TEST (MascotPose, RequestedSizeAndBigPixelMode)
{
    struct Case
    {
        bool big;
        double width, hd;
        int w, h;
    };
    // The scale is width x hd / 320 and at least 1, applied to a base of 62 x 76. For 800 and 1.5
    // it is 3.75: 232.5 rounds to 233, and 76 x 3.75 = 285. Width 100 would give 0.3125 and is
    // raised to 1; big pixels use 1 whatever the width.
    for (const auto& c : { Case { true, 1920, 2, 62, 76 }, Case { false, 2560, 2, 992, 1216 }, Case { false, 1920, 2, 744, 912 },
                           Case { false, 640, 1, 124, 152 }, Case { false, 100, 1, 62, 76 },
                           Case { false, 800, 1.5, 233, 285 } })
    {
        const auto size = vd::egg3d::requestedSize (vd::egg3d::renderScale (c.big, c.width, c.hd));
        EXPECT_EQ (size[0], c.w) << c.width << " x " << c.hd;
        EXPECT_EQ (size[1], c.h) << c.width << " x " << c.hd;
    }
    // The text beats the number: px turns big pixels on despite 0, and full turns them off despite
    // 1.
    EXPECT_TRUE (vd::egg3d::bigPixels ("px", 0));
    EXPECT_FALSE (vd::egg3d::bigPixels ("full", 1));
    EXPECT_TRUE (vd::egg3d::bigPixels ("", 1));
    // With no text given the number decides.
    EXPECT_TRUE (vd::egg3d::bigPixels ({}, 1));
    EXPECT_FALSE (vd::egg3d::bigPixels ({}, 0));
}
