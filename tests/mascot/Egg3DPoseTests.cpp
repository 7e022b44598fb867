/*
 * Checks the numbers behind the 3D egg against values worked out by hand, without a window or a
 * renderer. An integer pose and a clock time go through poseBlock, which yields a block of floats,
 * and uniformsFor turns that block and an image size into named uniforms. Separately, bigPixels
 * feeds renderScale, whose result requestedSize turns into a frame size in pixels, while walkBob
 * and eggRect give the place on the canvas. Time is passed in as an argument, so the expected
 * values don't depend on a real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mascot/Egg3DPose.h"

namespace egg = vd::egg3d;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The arguments are all plain ints, so two swapped ones still compile; keep them in this order.
// hold and holding keep the defaults of Pose, which the first test relies on for its resting arms
// and waveform.
egg::Pose pose (int walk, int look, int open, int cheek, int big, int squat, int mood)
{
    egg::Pose p;
    p.walk = walk;
    p.look = look;
    p.open = open;
    p.cheek = cheek;
    p.big = big;
    p.squat = squat;
    p.mood = mood;
    return p;
}
} // namespace

TEST (Egg3DPose, FieldsFollowThePose)
{
    // t = 2: no blink (fmod 2), ya = 0.22 look + 0.06 sin 1.4, pb = 0.03 sin 1.8.
    struct Case
    {
        egg::Pose p;
        float mo, mwd, happy, walk, cheek, big, squash, gazeX, ya;
    };
    const float sway = (float) (0.06 * std::sin (1.4));
    // The rows fit mo = 0.05 + 0.95 open / 3, so open 1 gives 0.05 + 0.316667 = 0.366667, and
    // squash = squat / 2, so squat 3 gives 1.5. Moods 1 and 2 both give happy 1.
    const Case cases[] = {
        { pose (0, 0, 0, 0, 0, 0, 0), 0.05f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, sway },
        { pose (0, 1, 3, 1, 1, 3, 1), 1.0f, 0.6f, 1.0f, 0.0f, 1.0f, 0.8f, 1.5f, 0.8f, 0.22f + sway },
        { pose (1, -1, 1, 0, 0, 2, 2), 0.366667f, 0.3f, 1.0f, 3.2f, 0.0f, 0.0f, 1.0f, -0.8f, -0.22f + sway },
    };
    for (const auto& c : cases)
    {
        const auto b = egg::poseBlock (c.p, 2.0);
        // A tolerance is needed here: 0.366667 is rounded to six places, further from 0.3666667
        // than the few float steps EXPECT_FLOAT_EQ allows.
        EXPECT_NEAR (b.mo, c.mo, 1e-5f);
        EXPECT_FLOAT_EQ (b.mwd, c.mwd);
        EXPECT_FLOAT_EQ (b.happy, c.happy);
        EXPECT_NEAR (b.walk, c.walk, 1e-5f);
        EXPECT_FLOAT_EQ (b.cheek, c.cheek);
        EXPECT_FLOAT_EQ (b.big, c.big);
        EXPECT_FLOAT_EQ (b.squash, c.squash);
        EXPECT_FLOAT_EQ (b.gazeX, c.gazeX);
        EXPECT_FLOAT_EQ (b.gazeY, 0.0f);
        EXPECT_NEAR (b.ya, c.ya, 1e-6f);
        EXPECT_NEAR (b.pb, 0.03 * std::sin (1.8), 1e-6);
        EXPECT_FLOAT_EQ (b.tm, 2.0f);
        // No hold: arms down, waveform off at its resting size and place.
        EXPECT_FLOAT_EQ (b.hold, 0.0f);
        EXPECT_FLOAT_EQ (b.waveOn, 0.0f);
        EXPECT_FLOAT_EQ (b.ws, 1.0f);
        EXPECT_FLOAT_EQ (b.wposX, 0.0f);
        EXPECT_FLOAT_EQ (b.wposY, 0.0f);
        EXPECT_FLOAT_EQ (b.wposZ, 1.0f);
    }
}

TEST (Egg3DPose, BlinkIsAHalfSineInTheFirstFifteenHundredthsOfEveryFourSeconds)
{
    // The phase is t modulo 4 and the lid follows sin(pi phase / 0.15) while the phase is below
    // 0.15. For t = 8.0375 the phase is 0.0375, a quarter of the blink.
    const struct
    {
        double t;
        float blink;
    } cases[] = {
        { 4.075, 1.0f },            // middle of the blink: sin(pi / 2)
        { 8.0375, 0.70710678f },    // a quarter in: sin(pi / 4)
        { 0.0, 0.0f },              // its start
        { 4.2, 0.0f },              // after it
        { 2.0, 0.0f },
        { 12.149, 0.0209424f },     // just before the end: sin(pi 0.149 / 0.15)
    };
    for (const auto& c : cases)
        EXPECT_NEAR (egg::poseBlock ({}, c.t).blink, c.blink, 1e-4f) << c.t;
}

TEST (Egg3DPose, SwayAndNodFollowTheClock)
{
    // At t = pi / 1.4 the sine peaks, so the turn of the look and the whole sway add up: 0.22 +
    // 0.06 = 0.28.
    auto b = egg::poseBlock (pose (0, 1, 0, 0, 0, 0, 0), pi / 1.4); // sin(0.7 t) = 1
    EXPECT_NEAR (b.ya, 0.28f, 1e-6f);
    b = egg::poseBlock ({}, pi / 1.8); // sin(0.9 t) = 1
    EXPECT_NEAR (b.pb, 0.03f, 1e-6f);
}

TEST (Egg3DPose, HoldHeightRaisesTheArmsAndShowsTheWaveform)
{
    // u = 1.4 - 2.86 (h - 2) / 61, worked by hand for each h.
    struct Case
    {
        int h;
        bool holding;
        float hold, ws, wposY, wposZ, waveOn;
    };
    // wposY is u itself. The other columns fit straight slopes held at their ends: hold = (u +
    // 0.32) / 0.35 and ws = (0.06 - u) / 0.3, both within 0..1, and wposZ falls from 1 to 0.9 as u
    // goes from -0.3 to 0.06. For h = 35, u = -0.1472, so hold = 0.1728 / 0.35 = 0.4937 and ws =
    // 0.2072 / 0.3 = 0.6907.
    const Case cases[] = {
        { 43, false, 0.0f, 1.0f, -0.5222951f, 1.0f, 1.0f },             // low: full waveform, arms down
        { 43, true, 0.0f, 1.0f, -0.5222951f, 1.0f, 0.0f },              // held in the arms: no waveform
        { 35, false, 0.4936768f, 0.6907104f, -0.1472131f, 0.9575592f, 1.0f }, // between: z on its slope
        { 31, false, 1.0f, 0.0655738f, 0.0403279f, 0.9054645f, 1.0f },   // ws just above 0.03
        { 30, false, 1.0f, 0.0f, 0.0872131f, 0.9f, 0.0f },               // high: arms up, no waveform
        { 27, false, 1.0f, 0.0f, 0.2278689f, 0.9f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto p = pose (0, 0, 1, 0, 0, 0, 0);
        p.hold = c.h;
        p.holding = c.holding;
        const auto b = egg::poseBlock (p, 2.0);
        EXPECT_NEAR (b.hold, c.hold, 1e-5f) << c.h;
        EXPECT_NEAR (b.ws, c.ws, 1e-5f) << c.h;
        EXPECT_FLOAT_EQ (b.wposX, 0.0f);
        EXPECT_NEAR (b.wposY, c.wposY, 1e-5f) << c.h;
        EXPECT_NEAR (b.wposZ, c.wposZ, 1e-5f) << c.h;
        EXPECT_FLOAT_EQ (b.waveOn, c.waveOn) << c.h << " holding " << c.holding;
    }
}

TEST (Egg3DPose, UniformsCarryTheBlockAndTheFixedCamera)
{
    auto p = pose (0, 1, 2, 1, 1, 3, 0);
    p.hold = 35;
    const auto b = egg::poseBlock (p, 2.0);
    const auto u = egg::uniformsFor (b, 186, 228);
    // Looks a uniform up by name, so the test doesn't depend on their order. The returned
    // reference points into u, which must outlive it.
    const auto find = [&] (const std::string& name) -> const egg::Uniform& {
        for (const auto& x : u)
            if (name == x.name)
                return x;
        ADD_FAILURE() << "no uniform " << name;
        // ADD_FAILURE records the miss but doesn't stop the test, so a valid reference still has
        // to be returned; the checks on it may then fail as well.
        return u[0];
    };
    EXPECT_EQ (find ("res").size, 2);
    EXPECT_FLOAT_EQ (find ("res").v[0], 186.0f);
    EXPECT_FLOAT_EQ (find ("res").v[1], 228.0f);
    EXPECT_FLOAT_EQ (find ("scale").v[0], 2.12f);
    EXPECT_FLOAT_EQ (find ("offy").v[0], 0.02f);
    EXPECT_FLOAT_EQ (find ("sx").v[0], 1.075f); // 1 + 0.05 x 1.5
    EXPECT_FLOAT_EQ (find ("sy").v[0], 0.895f); // 1 - 0.07 x 1.5
    EXPECT_EQ (find ("gaze").size, 3);
    EXPECT_FLOAT_EQ (find ("gaze").v[0], 0.8f);
    EXPECT_FLOAT_EQ (find ("gaze").v[2], 1.0f);
    EXPECT_EQ (find ("wpos").size, 3);
    EXPECT_NEAR (find ("wpos").v[2], 0.9575592f, 1e-5f);
    // Entries taken from b check only that the value is passed on under its name; their arithmetic
    // is covered by the tests above.
    const std::pair<const char*, float> plain[] = { { "ya", b.ya },     { "pb", b.pb },         { "tm", 2.0f },
                                                    { "mo", b.mo },     { "mwd", 0.6f },        { "blink", 0.0f },
                                                    { "happy", 0.0f },  { "waveOn", 1.0f },     { "hold", b.hold },
                                                    { "walk", 0.0f },   { "cheek", 1.0f },      { "big", 0.8f },
                                                    { "ws", b.ws } };
    for (const auto& [name, value] : plain)
    {
        EXPECT_EQ (find (name).size, 1) << name;
        EXPECT_FLOAT_EQ (find (name).v[0], value) << name;
    }
}

TEST (Egg3DPose, ResolutionFromTheSettingsAndTheScreen)
{
    struct Case
    {
        const char* env;
        int eggpx;
        double width, hd;
        int w, h;
    };
    // Full resolution uses the scale width x hd / 320, held within 1..16, and multiplies the 62 x
    // 76 base size by it. Big pixels stay at scale 1 even on the 960 x 2 screen, which would
    // otherwise give 6.
    const Case cases[] = {
        { "px", 0, 960, 2, 62, 76 },     // the variable asks for big pixels
        { "", 1, 960, 2, 62, 76 },       // the setting does when the variable is empty
        { "full", 1, 960, 1, 186, 228 }, // any other value means full resolution, whatever the setting
        { "PX", 0, 960, 1, 186, 228 },   // only exactly "px"
        { "", 0, 960, 1, 186, 228 },     // 960 / 320 = 3
        { "", 0, 960, 2, 372, 456 },     // 6
        { "", 0, 500, 1, 97, 119 },      // 1.5625: 96.875 and 118.75 to the nearest
        { "", 0, 100, 1, 62, 76 },       // below 1: held at 1
        { "", 0, 1920, 2, 744, 912 },    // 12
        { "", 0, 2560, 2, 992, 1216 },   // 16, the cap
        { "", 0, 4000, 2, 992, 1216 },   // 25, held at 16
    };
    for (const auto& c : cases)
    {
        const bool big = egg::bigPixels (c.env, c.eggpx);
        const auto size = egg::requestedSize (egg::renderScale (big, c.width, c.hd));
        EXPECT_EQ (size[0], c.w) << c.env << " " << c.eggpx << " " << c.width << " x " << c.hd;
        EXPECT_EQ (size[1], c.h) << c.env << " " << c.eggpx << " " << c.width << " x " << c.hd;
    }
    // 62 x 0.001 = 0.062 would round to 0, an empty image.
    EXPECT_EQ (egg::requestedSize (0.001)[0], 1); // never below one pixel
}

TEST (Egg3DPose, WalkingBobAndTheImageRectangle)
{
    // The bob is -1.5 sin(10 t) to the nearest whole unit, and this time is its peak. A half
    // rounds upwards, so -1.5 becomes -1; rounding away from zero would give -2.
    EXPECT_EQ (egg::walkBob (true, pi / 20), -1); // nearest(-1.5) = -1
    EXPECT_EQ (egg::walkBob (true, 0.05), -1);    // -1.5 sin 0.5 = -0.72
    EXPECT_EQ (egg::walkBob (true, 0.01), 0);     // -1.5 sin 0.1 = -0.15
    EXPECT_EQ (egg::walkBob (false, pi / 20), 0);

    // Logical (x - 6, y - 10 + bob), 62 x 76 units, times the density after the canvas offset.
    auto r = egg::eggRect (128, 74, 0, 0, 0, 3);
    EXPECT_EQ (r.x1, 366);
    EXPECT_EQ (r.y1, 192);
    EXPECT_EQ (r.x2, 552);
    EXPECT_EQ (r.y2, 420);
    // With bob -1, offset (7, 23) and density 2: x1 = (121 - 6 + 7) x 2 = 244 and y1 = (74 - 10 -
    // 1 + 23) x 2 = 172. The far edges add 62 x 2 and 76 x 2, so x2 and y2 lie one past the last
    // pixel.
    r = egg::eggRect (121, 74, -1, 7, 23, 2);
    EXPECT_EQ (r.x1, 244);
    EXPECT_EQ (r.y1, 172);
    EXPECT_EQ (r.x2, 368);
    EXPECT_EQ (r.y2, 324);
}

