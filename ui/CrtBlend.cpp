/*
 * Blends canvas pixels with their glow: each channel is spread away from the pixel's luma, given
 * contrast around mid grey, screened with its glow byte and scaled by brightness. The arithmetic
 * exists per pixel, which the 3D merge uses, and as tables for whole frames. The frame loop writes
 * the contrast step out again, so a change to that step must be made in both places.
 */
#include "ui/CrtBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vd::crt
{
// Only level 0 depends on the time: its flicker stays within 0.985 to 1, so the last value lies
// between 252 and 256.
BlendParams blendParams (int level, double now)
{
    if (level != 0)
        return {};
    double flicker = std::abs (std::sin (13.0 * now) * std::sin (47.0 * now)) * 0.015 + 0.985;
    return { 276, 294, (int) std::lround (flicker * 256.0) };
}

namespace
{
// The weights add up to 256, so a grey keeps its value: 255, 255, 255 gives 255.
int luma (int r, int g, int b) { return (54 * r + 183 * g + 19 * b) >> 8; }

// Factors are in 256ths: with both at 256 the result is v - 128. The clamp keeps t inside the 256
// rows of the screen table.
int contrasted (int v, int y, const BlendParams& p)
{
    int t = (p.contrast * (y + ((p.saturation * (v - y)) >> 8) - 128)) >> 8;
    return std::clamp (t, -128, 127);
}

// At t = 0, no glow gives 255 - 127 = 128, while glow 255 gives 255 whatever t is; brightness then
// scales that by 256ths.
int screenBlend (int t, int g, int brightness)
{
    int out = ((255 - ((255 - g) * (127 - t)) / 255) * brightness) >> 8;
    return std::min (out, 255);
}
} // namespace

int blendChannel (int v, int y, int g, const BlendParams& p)
{
    return screenBlend (contrasted (v, y, p), g, p.brightness);
}

std::uint32_t blendPixel (std::uint32_t src, const std::uint8_t* glow, const BlendParams& p)
{
    int r = red (src), g = green (src), b = blue (src);
    int y = luma (r, g, b);
    return opaque (blendChannel (r, y, glow[0], p), blendChannel (g, y, glow[1], p),
                   blendChannel (b, y, glow[2], p));
}

FrameBlender::FrameBlender (const BlendParams& p) : screen (256 * 256), contrast (p.contrast)
{
    for (int diff = -255; diff <= 255; ++diff)
        saturated[(size_t) (diff + 255)] = (std::int16_t) ((p.saturation * diff) >> 8);
    for (int t = -128; t <= 127; ++t)
        for (int g = 0; g < 256; ++g)
            screen[(size_t) ((t + 128) * 256 + g)] = (std::uint8_t) screenBlend (t, g, p.brightness);
}

void FrameBlender::run (const PixelRows& src, const std::uint8_t* glow, const PixelRows& dst) const
{
    // Points at the entry for difference 0, so v - y can index it directly from -255 to 255.
    const auto* sat = saturated.data() + 255;
    const auto* scr = screen.data();
    const int c = contrast;
    auto channel = [sat, scr, c] (int v, int y, int g)
    {
        int t = std::clamp ((c * (y + sat[v - y] - 128)) >> 8, -128, 127);
        return (std::uint32_t) scr[(t + 128) * 256 + g];
    };
    for (int y = 0; y < src.height; ++y)
    {
        const std::uint32_t* in = src.row (y);
        std::uint32_t* out = dst.row (y);
        // Glow rows are packed, three bytes per pixel at the source's width.
        const std::uint8_t* gl = glow + (size_t) y * (size_t) src.width * 3;
        for (int x = 0; x < src.width; ++x, gl += 3)
        {
            auto p = in[x];
            int r = red (p), g = green (p), b = blue (p);
            int l = luma (r, g, b);
            out[x] = 0xff000000u | (channel (r, l, gl[0]) << 16) | (channel (g, l, gl[1]) << 8) | channel (b, l, gl[2]);
        }
    }
}

void copyRows (const PixelRows& src, const PixelRows& dst)
{
    for (int y = 0; y < src.height; ++y)
        std::memcpy (dst.row (y), src.row (y), (size_t) src.width * 4);
}

void merge3D (const Merge3D& m, int level, const BlendParams& p, const std::uint8_t* glow, int canvasW,
              int canvasH, const PixelRows& out)
{
    for (int row = 0; row < m.frameH; ++row)
    {
        // The 3D frame is read bottom row first, so its last row lands at the top of the output.
        const std::uint8_t* srcRow = m.rgba + (size_t) (m.frameH - 1 - row) * (size_t) m.frameW * 4;
        std::uint32_t* dstRow = out.row (row);
        double fy = (row + 0.5) * m.placeH / m.frameH;
        // Pixel centres are mapped: row 199 of 200 onto 100 mask rows gives 99.75, so row 99.
        int my = std::min ((int) fy, m.placeH - 1);
        for (int col = 0; col < m.frameW; ++col)
        {
            const std::uint8_t* s = srcRow + (size_t) col * 4;
            double fx = (col + 0.5) * m.placeW / m.frameW;
            int mx = std::min ((int) fx, m.placeW - 1);
            bool shows = s[3] >= 128 && m.mask[(size_t) my * (size_t) m.placeW + (size_t) mx] != 0;
            if (! shows)
            {
                dstRow[col] = 0;
                continue;
            }
            if (level == 2 || glow == nullptr)
            {
                dstRow[col] = opaque (s[0], s[1], s[2]);
                continue;
            }
            // The placement may reach past the canvas, so the glow lookup is held to its edge
            // pixels.
            int gx = std::clamp ((int) (m.placeX + fx), 0, canvasW - 1);
            int gy = std::clamp ((int) (m.placeY + fy), 0, canvasH - 1);
            dstRow[col] = blendPixel (opaque (s[0], s[1], s[2]), glow + ((size_t) gy * (size_t) canvasW + (size_t) gx) * 3, p);
        }
    }
}
} // namespace vd::crt
