/*
 * Expands three colour stops per ramp into one flat float table: rampTable walks rampStops in
 * order and calls rampStep for each step, so the order of the rows fixes the shader's indexing.
 */
#include "mascot/Egg3DRamps.h"

namespace vd::egg3d
{
const std::array<RampStops, rampCount>& rampStops()
{
    // Row k colours the shader's material k + 1, so moving a row recolours parts of the egg.
    static const std::array<RampStops, rampCount> stops { {
        { 0x145a08, 0x3ac01a, 0x8aff5a }, // skin, also the eyelids
        { 0x4a0628, 0xff4fb8, 0xffc8ea }, // lips
        { 0x000000, 0x14081a, 0x2a1030 }, // inside of the mouth
        { 0x5a6a60, 0xf0f4ec, 0xffffff }, // eye whites
        { 0x000008, 0x10101c, 0x40406a }, // irises
        { 0x4a4638, 0xfff3d6, 0xffffff }, // teeth
        { 0x3a0612, 0xff7a9a, 0xffd0dc }, // tongue
        { 0x5a1040, 0xff8ac4, 0xffd8ea }, // blush
        { 0x6a5a3a, 0xe8dcc0, 0xfffaf0 }, // eggshell and cap
        { 0x2a0650, 0xa03aff, 0xe0b0ff }, // spots on the shell
        { 0x04140a, 0x0e3a10, 0x3a6a2a }, // feet
        { 0x4a6a00, 0xd8ff3a, 0xfbffc0 }, // the held waveform
    } };
    return stops;
}

namespace
{
float channel (std::uint32_t rgb, int c) { return (float) ((rgb >> (16 - 8 * c)) & 0xffu) / 255.0f; }
} // namespace

Rgb rampStep (const RampStops& stops, int s)
{
    Rgb out {};
    // Step 3 gives j = 0.43, 86% of the way to stop1, and step 4 lies 14% beyond it, so no step
    // equals stop1 itself.
    const float j = (float) s / 7.0f;
    for (int c = 0; c < 3; ++c)
    {
        const float a = channel (stops.stop0, c), m = channel (stops.stop1, c), b = channel (stops.stop2, c);
        if (j < 0.5f)
            out[(std::size_t) c] = a + (m - a) * 2.0f * j;
        else if (s < 7)
            out[(std::size_t) c] = m + (b - m) * 2.0f * (j - 0.5f);
        else
            out[(std::size_t) c] = (1.0f + b) * 0.5f;
    }
    return out;
}

std::array<float, rampEntries * 3> rampTable()
{
    std::array<float, rampEntries * 3> table {};
    std::size_t i = 0;
    // Ramp 2, step 3 becomes entry 8 + 3 = 11, floats 33 to 35, the place where the shader's ramp
    // function looks it up.
    for (const auto& stops : rampStops())
        for (int s = 0; s < rampSteps; ++s)
            for (float v : rampStep (stops, s))
                table[i++] = v;
    return table;
}
} // namespace vd::egg3d
