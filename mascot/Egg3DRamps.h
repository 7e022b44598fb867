#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The twelve colour ramps of the 3D egg (skin, lips, mouth, eyes, teeth, tongue, blush, shell, spots,
// feet, waveform), eight steps each, made from three stops per ramp. Pure and thread-safe.
namespace vd::egg3d
{
constexpr int rampCount = 12;
constexpr int rampSteps = 8;
constexpr int rampEntries = rampCount * rampSteps; // RGB triples handed to the shader as `R`

/** Three 0xRRGGBB stops: dark, middle, light. */
struct RampStops
{
    std::uint32_t stop0, stop1, stop2;
};

using Rgb = std::array<float, 3>;

/** The stops of ramps 1..12, in ramp order (index 0 is ramp 1). */
const std::array<RampStops, rampCount>& rampStops();

/** Step s (0..7) of a ramp: stop0 to stop1 over the first half, stop1 to stop2 over the second,
    the last step halfway between stop2 and white; channels 0..1. */
Rgb rampStep (const RampStops& stops, int s);

/** All 96 entries, ramp by ramp, step by step, as 288 floats (r, g, b, r, g, b, ...). */
std::array<float, rampEntries * 3> rampTable();
} // namespace vd::egg3d
