#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/screen/CrtComposite.h"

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

/** What the 3D egg's coloured image was last made from: it is made again only when one of these
    changed (a new rendered frame, another place or mask, another colouring, glow moving under it). */
struct Merge3DMemory
{
    // frame number, colour level, flicker, frame width and height, place x, y, width and height
    std::array<int, 9> inputs { -1, -1, -1, 0, 0, 0, 0, 0, 0 };
    std::vector<std::uint8_t> mask;

    /** True when the image must be made for these inputs (which are then remembered). mask holds
        placeW x placeH cells; glowMoved tells that glow bytes under the place changed. */
    bool due (const Merge3D& m, int frameNumber, int colourLevel, int flicker, bool glowMoved);
};

/** Whether any row y1..y2 (end excluded, clipped to the flags) is marked. */
bool anyMarked (const RowFlags& rows, int y1, int y2);

/** The runs of marked rows. */
std::vector<RowSpan> markedRuns (const RowFlags& rows);
} // namespace vd::crt
