#include <gtest/gtest.h>

#include "mascot/Egg3DRamps.h"

namespace egg = vd::egg3d;

// Expected channels are the ramp rule worked by hand on the stop bytes, e.g. skin step 2:
// j = 2/7 < 0.5, so 0x14 + (0x3a - 0x14) x 4/7 = 20 + 38 x 4/7 = 41.714.
TEST (Egg3DRamps, StepsBlendTheStopsAndEndHalfwayToWhite)
{
    struct Case
    {
        int ramp, step;
        float r, g, b; // 0..255
    };
    const Case cases[] = {
        { 1, 0, 20.0f, 90.0f, 8.0f },                     // skin: stop 0 itself
        { 1, 2, 41.714286f, 148.285714f, 18.285714f },    // first half, 2j = 4/7
        { 1, 3, 52.571429f, 177.428571f, 23.428571f },    // 2j = 6/7
        { 1, 4, 69.428571f, 201.0f, 35.142857f },         // second half, 2(j - 0.5) = 1/7
        { 1, 6, 115.142857f, 237.0f, 71.714286f },        // 2(j - 0.5) = 5/7
        { 1, 7, 196.5f, 255.0f, 172.5f },                 // (1 + stop 2) / 2 = (255 + 138) / 2 ...
        { 3, 0, 0.0f, 0.0f, 0.0f },                       // mouth inside starts at black
        { 4, 5, 246.428571f, 248.714286f, 244.142857f },  // eye whites, 2(j - 0.5) = 3/7
        { 12, 7, 253.0f, 255.0f, 223.5f },                // waveform: (255 + 0xfb) / 2, ..., (255 + 0xc0) / 2
        { 9, 0, 106.0f, 90.0f, 58.0f },                   // shell 6a5a3a
    };
    const auto table = egg::rampTable();
    for (const auto& c : cases)
    {
        const auto at = (size_t) (((c.ramp - 1) * egg::rampSteps + c.step) * 3);
        EXPECT_NEAR (table[at] * 255.0f, c.r, 1e-3f) << "ramp " << c.ramp << " step " << c.step;
        EXPECT_NEAR (table[at + 1] * 255.0f, c.g, 1e-3f) << "ramp " << c.ramp << " step " << c.step;
        EXPECT_NEAR (table[at + 2] * 255.0f, c.b, 1e-3f) << "ramp " << c.ramp << " step " << c.step;
    }
}

TEST (Egg3DRamps, TableHoldsTwelveRampsOfEightInStopOrder)
{
    EXPECT_EQ (egg::rampTable().size(), (size_t) 288);
    const auto& stops = egg::rampStops();
    EXPECT_EQ (stops[1].stop1, 0xff4fb8u);  // lips
    EXPECT_EQ (stops[10].stop2, 0x3a6a2au); // feet
    // Every step 0 is its stop 0; every table entry lies in 0..1.
    const auto table = egg::rampTable();
    for (int k = 0; k < egg::rampCount; ++k)
        EXPECT_FLOAT_EQ (table[(size_t) (k * 8 * 3)] * 255.0f, (float) (stops[(size_t) k].stop0 >> 16));
    for (float v : table)
    {
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }
}
