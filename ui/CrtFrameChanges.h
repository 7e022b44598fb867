#pragma once

#include <cstdint>
#include <vector>

#include "ui/CrtComposite.h"

// The composite as the frame loop runs it: most of a frame is what the last one was (a dial turns,
// the egg breathes), so only rows whose canvas pixels or glow changed are blended again, and the
// rows of the finished frame that changed are told, so that only they are shown again.
namespace vd::crt
{
/** What the composite keeps between frames. A new level or size starts it afresh. */
struct FrameMemory
{
    int level = -1, width = 0, height = 0;
    std::vector<std::uint32_t> canvas;  // the canvas the frame was last made from, row-major
    std::vector<std::uint32_t> steady;  // STRONG: the blend before the flicker
    std::vector<float> shownGlow;       // the toned glow grid the glow bytes were resampled from
    int brightness = -1;                // the flicker the frame holds
    RowFlags changed;                   // scratch: rows changed in this frame
    RowFlags glowChanged;               // scratch: rows whose glow bytes changed in this frame

    /** Forgets everything, so the next frame is made whole. */
    void reset() { level = -1; }
};

/** Device rows y1..y2 (end excluded) of the frame that changed. */
struct RowSpan
{
    int y1 = 0, y2 = 0;
};

/** The composite of compositeFrame, made from the last frame: `frame` must hold what the previous
    call with this memory wrote into it (a new frame image: reset the memory). Returns the runs of
    frame rows that now differ, top to bottom; none when the frame is what it was. */
std::vector<RowSpan> compositeChanges (const PixelRows& canvas, int density, int level, double now, GlowState& glow,
                                       FrameMemory& memory, const PixelRows& frame);

/** The runs of marked rows. */
std::vector<RowSpan> markedRuns (const RowFlags& rows);
} // namespace vd::crt
