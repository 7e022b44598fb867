/*
 * Turns the drawn canvas into the finished frame, either by a plain copy or by blending it with a
 * glow that is rebuilt only when glowDue says so.
 */
#include "ui/screen/CrtComposite.h"

namespace vd::crt
{
bool glowDue (GlowState& glow, int level, int width, int height)
{
    // Level and width share one number, which works while levels stay below 8: level 1 at width
    // 640 gives 5121. A new height shows up in the buffer size instead.
    int key = level + 8 * width;
    bool due = key != glow.key || glow.pixels.size() != (size_t) width * (size_t) height * 3;
    if (! due)
        due = (++glow.tick % 2) == 0;
    glow.key = key;
    return due;
}

void compositeFrame (const PixelRows& canvas, int density, int level, double now, GlowState& glow,
                     const PixelRows& frame)
{
    if (level >= 2)
    {
        copyRows (canvas, frame);
        return;
    }
    if (glowDue (glow, level, canvas.width, canvas.height))
        buildGlow (canvas, density, level, glow.grid, glow.scratch, glow.pixels);
    FrameBlender (blendParams (level, now)).run (canvas, glow.pixels.data(), frame);
}
} // namespace vd::crt
