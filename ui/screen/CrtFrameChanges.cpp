/*
 * Makes the same picture as compositeFrame but touches only rows that changed. compositeChanges
 * compares the canvas with the kept copy, adds the rows whose glow bytes moved, blends those and
 * returns them as runs. The result depends on FrameMemory and the frame image staying in step from
 * call to call. Merge3DMemory applies the same idea to the egg's image.
 */
#include "ui/screen/CrtFrameChanges.h"

#include <algorithm>
#include <cstring>

namespace vd::crt
{
// Flags 0 1 1 0 1 give the runs 1..3 and 4..5, with the end excluded.
std::vector<RowSpan> markedRuns (const RowFlags& rows)
{
    std::vector<RowSpan> runs;
    const int n = (int) rows.size();
    for (int y = 0; y < n;)
    {
        if (rows[(size_t) y] == 0)
        {
            ++y;
            continue;
        }
        const int first = y;
        while (y < n && rows[(size_t) y] != 0)
            ++y;
        runs.push_back ({ first, y });
    }
    return runs;
}

bool anyMarked (const RowFlags& rows, int y1, int y2)
{
    for (int y = std::max (0, y1); y < std::min ((int) rows.size(), y2); ++y)
        if (rows[(size_t) y] != 0)
            return true;
    return false;
}

bool Merge3DMemory::due (const Merge3D& m, int frameNumber, int colourLevel, int flicker, bool glowMoved)
{
    const std::array<int, 9> now { frameNumber, colourLevel, flicker, m.frameW, m.frameH,
                                   m.placeX,    m.placeY,    m.placeW, m.placeH };
    const auto cells = (size_t) std::max (0, m.placeW) * (size_t) std::max (0, m.placeH);
    // The size is compared before std::equal runs, because that call reads as many cells of m.mask
    // as the kept mask holds.
    if (! glowMoved && now == inputs && mask.size() == cells && std::equal (mask.begin(), mask.end(), m.mask))
        return false;
    inputs = now;
    mask.assign (m.mask, m.mask + cells);
    return true;
}

namespace
{
/** Takes the canvas into the memory and marks the rows that differ from the last frame's. */
void takeCanvas (const PixelRows& canvas, bool fresh, FrameMemory& m)
{
    const auto w = (size_t) canvas.width;
    for (int y = 0; y < canvas.height; ++y)
    {
        std::uint32_t* kept = m.canvas.data() + (size_t) y * w;
        const std::uint32_t* now = canvas.row (y);
        // On a fresh start the kept pixels mean nothing, so rows are taken and marked without
        // comparing.
        if (fresh || std::memcmp (kept, now, w * 4) != 0)
        {
            std::memcpy (kept, now, w * 4);
            m.changed[(size_t) y] = 1;
        }
    }
}
} // namespace

std::vector<RowSpan> compositeChanges (const PixelRows& canvas, int density, int level, double now, GlowState& glow,
                                       FrameMemory& m, const PixelRows& frame)
{
    const int w = canvas.width, h = canvas.height;
    const auto pixels = (size_t) w * (size_t) h;
    // reset() sets the level to -1, which differs from any real level and so leads here too.
    const bool fresh = m.level != level || m.width != w || m.height != h || m.canvas.size() != pixels;
    if (fresh)
    {
        m.level = level;
        m.width = w;
        m.height = h;
        m.canvas.resize (pixels);
        m.steady.clear();
        m.shownGlow.clear();
        // No real flicker equals -1, so the next STRONG frame lays its brightness over all rows.
        m.brightness = -1;
    }
    m.changed.assign ((size_t) h, 0);
    takeCanvas (canvas, fresh, m);

    if (level >= 2)
    {
        for (int y = 0; y < h; ++y)
            if (m.changed[(size_t) y] != 0)
                std::memcpy (frame.row (y), m.canvas.data() + (size_t) y * (size_t) w, (size_t) w * 4);
        return markedRuns (m.changed);
    }

    // The glow's own rows that moved are blended again as well as the canvas rows that did.
    m.glowChanged.assign ((size_t) h, 0);
    // glowDue stands first so that it runs on a fresh start as well; the other way round, || would
    // skip it and its key and tick would not be updated.
    if (glowDue (glow, level, w, h) || fresh)
    {
        // An empty buffer makes rebuildGlowChanges treat the glow as new and resample all its
        // rows.
        if (fresh)
            glow.pixels.clear();
        rebuildGlowChanges (canvas, density, level, glow.grid, glow.scratch, m.shownGlow, glow.pixels, m.glowChanged);
    }
    for (int y = 0; y < h; ++y)
        m.changed[(size_t) y] |= m.glowChanged[(size_t) y];

    // STRONG flickers: the unflickered blend is kept, and the flicker is laid on afterwards, over
    // the changed rows only while it stays the same.
    const auto params = blendParams (level, now);
    const bool flickers = level == 0;
    // The buffer was emptied by a fresh start, which also marks all rows, so each row of it is
    // blended before it is read.
    if (flickers && m.steady.size() != pixels)
        m.steady.resize (pixels);
    BlendParams unflickered = params;
    unflickered.brightness = 256;
    const FrameBlender blender (unflickered);
    // When the flicker moves, unchanged rows need no new blend: they are scaled again from steady,
    // which costs far less.
    const bool allRows = flickers && params.brightness != m.brightness;
    m.brightness = params.brightness;
    for (int y = 0; y < h; ++y)
    {
        const bool changed = m.changed[(size_t) y] != 0;
        // With flicker the blend goes to steady and is scaled into the frame below; without it,
        // the blend goes straight into the frame.
        std::uint32_t* steady = flickers ? m.steady.data() + (size_t) y * (size_t) w : frame.row (y);
        if (changed)
            blender.blendRow (canvas.row (y), glow.pixels.data() + glowIndex (0, y, 0, w), w, steady);
        if (flickers && (changed || allRows))
            scaleBrightness (steady, w, params.brightness, frame.row (y));
    }
    // Every row is new when the flicker moved; else just the rows blended again.
    return allRows ? std::vector<RowSpan> { { 0, h } } : markedRuns (m.changed);
}
} // namespace vd::crt
