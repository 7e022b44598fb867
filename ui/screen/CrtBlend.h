#pragma once

#include <cstdint>
#include <vector>

#include "ui/screen/CrtPixels.h"

// The per-pixel colouring of the CRT: extra contrast and saturation, a screen blend with the
// glow, and for the strong setting a faint flicker. Integer arithmetic throughout.
namespace vd::crt
{
struct BlendParams
{
    int contrast = 264;
    int saturation = 269;
    int brightness = 256;
};

/** STRONG (level 0) flickers with the frame time now (seconds); LIGHT (level 1) is steady. */
BlendParams blendParams (int level, double now);

/** One channel v of a pixel with luma y and glow byte g. */
int blendChannel (int v, int y, int g, const BlendParams& p);

/** One opaque output pixel from a canvas pixel and its three glow bytes (R, G, B). */
std::uint32_t blendPixel (std::uint32_t src, const std::uint8_t* glow, const BlendParams& p);

/** The per-pixel blend of a whole frame. */
class FrameBlender
{
public:
    explicit FrameBlender (const BlendParams& p);

    /** src and dst have the same size; glow is laid out as glowIndex says. */
    void run (const PixelRows& src, const std::uint8_t* glow, const PixelRows& dst) const;

    /** One whole row: in and out are the rows' first pixels, glowRow the row's glow bytes (its
        R plane, then G, then B, each width bytes). */
    void blendRow (const std::uint32_t* in, const std::uint8_t* glowRow, int width, std::uint32_t* out) const;

private:
    BlendParams params;
    mutable std::vector<std::int16_t> scratch;
};

/** The flicker applied after the blend: each channel of a pixel blended at brightness 256 becomes
    (channel x brightness) >> 8, which is what blending at that brightness gives; opaque. */
void scaleBrightness (const std::uint32_t* in, int n, int brightness, std::uint32_t* out);

/** Copies every row of src into dst unchanged. */
void copyRows (const PixelRows& src, const PixelRows& dst);

/** Where the 3D egg's frame lands and what may show of it. */
struct Merge3D
{
    const std::uint8_t* rgba = nullptr;  // frameW x frameH x 4, rows bottom-up
    int frameW = 0, frameH = 0;
    int placeX = 0, placeY = 0, placeW = 0, placeH = 0;  // device pixels in the canvas image
    const std::uint8_t* mask = nullptr;                   // placeW x placeH, 1 = may show
};

/** Colours the 3D frame into out (frameW x frameH): opaque where alpha >= 128 and the mask is
    set, plain at level 2, else blended with the glow of the canvas pixel below; else transparent. */
void merge3D (const Merge3D& m, int level, const BlendParams& p, const std::uint8_t* glow, int canvasW,
              int canvasH, const PixelRows& out);
} // namespace vd::crt
