#pragma once

#include <cstdint>
#include <vector>

#include "ui/screen/CrtPixels.h"

// The glow of the bright parts: the canvas sampled onto a fixed 160 x 100 grid (each cell 2 x 2
// logical pixels), blurred, toned, then resampled bilinearly to one RGB byte triple per device pixel.
namespace vd::crt
{
inline constexpr int kGlowW = 160;
inline constexpr int kGlowH = 100;
inline constexpr int kGlowFloats = kGlowW * kGlowH * 3;

/** The glow strength of a CRT level: 0.6 STRONG (0), 0.3 LIGHT (1). */
float glowStrength (int level);

/** Samples the canvas (density d) into the grid (resized to 48000 floats, 0..1 per channel). */
void sampleGlow (const PixelRows& canvas, int density, std::vector<float>& grid);

/** One pass of the 1-2-3-2-1 blur, edge cells repeated, from src into dst. */
void blurGlowPass (const std::vector<float>& src, std::vector<float>& dst, bool horizontal);

/** Horizontal then vertical blur; the result ends in grid (the buffers are swapped). */
void blurGlow (std::vector<float>& grid, std::vector<float>& scratch);

/** Brightens (x 1.5), saturates (x 1.3 around the Rec. 709 luma), clamps and scales by strength. */
void toneGlow (std::vector<float>& grid, float strength);

/** Where the glow byte of channel c (0 R, 1 G, 2 B) of device pixel (x, y) lies: 3 bytes per
    pixel, row-major, each row holding its R bytes, then its G bytes, then its B bytes (planes per
    row keep the per-pixel blend's loads contiguous). */
inline size_t glowIndex (int x, int y, int c, int width)
{
    return ((size_t) y * 3 + (size_t) c) * (size_t) width + (size_t) x;
}

/** One flag per row (1 = marked). */
using RowFlags = std::vector<std::uint8_t>;

/** Resamples only the device rows that read a glow row marked in glowRows (kGlowH flags) into
    pixels (already width x height x 3 bytes); marks in changedRows (height flags, when given) the
    device rows whose bytes came out different. */
void resampleGlowRows (const std::vector<float>& grid, int width, int height, int density, const RowFlags& glowRows,
                       std::vector<std::uint8_t>& pixels, RowFlags* changedRows);

/** Resamples the grid to width x height device pixels, 3 bytes each (resized to fit). */
void resampleGlow (const std::vector<float>& grid, int width, int height, int density,
                   std::vector<std::uint8_t>& pixels);

/** The whole rebuild: sample, blur, tone, resample. */
void buildGlow (const PixelRows& canvas, int density, int level, std::vector<float>& grid,
                std::vector<float>& scratch, std::vector<std::uint8_t>& pixels);

/** The same rebuild for a frame loop: only device rows under glow rows that differ from `shown`
    (the grid pixels was last resampled from, kept here) are resampled again, and those whose bytes
    changed are marked in changedRows (canvas height flags). Buffers of another size start afresh. */
void rebuildGlowChanges (const PixelRows& canvas, int density, int level, std::vector<float>& grid,
                         std::vector<float>& scratch, std::vector<float>& shown, std::vector<std::uint8_t>& pixels,
                         RowFlags& changedRows);
} // namespace vd::crt
