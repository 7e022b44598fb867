#pragma once

#include <cstdint>
#include <vector>

#include "mascot/Egg3DPose.h"

// Lays a rendered egg image onto the canvas pixels and records what the composite needs to put the
// full-resolution image over it. Works on plain pixel rows: no image, no window.
namespace vd::egg3d
{
/** A rendered image: RGBA bytes, rows bottom-up (as read back from the frame buffer). */
struct Frame
{
    const std::uint8_t* rgba = nullptr;
    int width = 0, height = 0;
};

/** Canvas pixels: premultiplied 0xAARRGGBB words, `lineStride` bytes from one row to the next. */
struct Pixels
{
    std::uint8_t* data = nullptr;
    int lineStride = 0;
    int width = 0, height = 0;

    std::uint32_t* row (int y) const { return reinterpret_cast<std::uint32_t*> (data + (size_t) y * (size_t) lineStride); }
};

/** A clip rectangle in device pixels. */
struct Clip
{
    int x = 0, y = 0, w = 0, h = 0;
};

/** Draws the frame over rect: each device pixel takes the nearest source pixel and is painted,
    opaque or blended at the opacity, where the source alpha is at least 128; cut to the clip and
    the pixels. */
void blitFrame (const Frame& frame, const DeviceRect& rect, const Clip& clip, float opacity, const Pixels& canvas);

/** For each device pixel of rect (row by row): its canvas colour now, 0 outside the clip or the
    pixels; and 1 in mask inside them, 0 elsewhere. */
void captureMask (const Pixels& canvas, const DeviceRect& rect, const Clip& clip, std::vector<std::uint32_t>& colours,
                  std::vector<std::uint8_t>& mask);
} // namespace vd::egg3d
