#pragma once

#include <cstdint>
#include <vector>

#include "ui/screen/CrtBlend.h"
#include "ui/screen/CrtGlow.h"

// The composite at the end of a render pass: the drawn canvas becomes the finished frame.
namespace vd::crt
{
/** The screen's glow buffers and their rebuild bookkeeping (held by the screen). */
struct GlowState
{
    std::vector<float>& grid;
    std::vector<float>& scratch;
    std::vector<std::uint8_t>& pixels;
    int& tick;
    int& key;
};

/** True when the glow must be rebuilt this frame: a new level or width, a buffer of the wrong
    size, or else every second frame. Counts the frame and stores the key. */
bool glowDue (GlowState& glow, int level, int width, int height);

/** Level 2 copies the canvas; levels 0 and 1 rebuild the glow when due and blend every pixel. */
void compositeFrame (const PixelRows& canvas, int density, int level, double now, GlowState& glow,
                     const PixelRows& frame);
} // namespace vd::crt
