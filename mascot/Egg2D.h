#pragma once

#include <array>
#include <cstdint>

#include "mascot/EggPose.h"

// The 2D egg as pixel art: a pure function from pose, outfit and time to a small grid of one-unit
// pixels around the egg's centre column and base line. The screen fills its rows as runs.
namespace vd::mascot
{
/** The outfits of the "look" value. */
enum Look { nature, shades, intello, lover, cyber, glasses3d, popStar, vacances, skater, cozy };

struct EggArt
{
    static constexpr int left = -24, top = -4, width = 52, height = 60;  // columns from c, rows from b
    std::array<std::uint32_t, (size_t) (width * height)> px {};          // 0 = nothing drawn

    void set (int column, int row, std::uint32_t colour)
    {
        const int i = column - left, j = row - top;
        if (i >= 0 && i < width && j >= 0 && j < height)
            px[(size_t) (j * width + i)] = colour;
    }
    std::uint32_t at (int column, int row) const
    {
        const int i = column - left, j = row - top;
        return i >= 0 && i < width && j >= 0 && j < height ? px[(size_t) (j * width + i)] : 0u;
    }
    void span (int from, int to, int row, std::uint32_t colour)
    {
        for (int c = from; c <= to; ++c)
            set (c, row, colour);
    }
};

/** The egg's bob while walking: nearest(-1.5 |sin 10t|) (0 or -1), else 0. */
int walkBob (const EggSt& pose, double t);

/** Paints the egg for a pose (after the hold override), an outfit (0..9; others: no outfit) and
    the frame time. Column 0 is the body's centre (x + 25), row 0 the base line (y + squat + bob). */
void paintEgg (EggArt& art, const EggSt& pose, int look, double t);

// Colours of the egg that tests and the outfits refer to.
namespace eggColour
{
constexpr std::uint32_t skinOutline = 0xff145a08u, skinShade = 0xff3ac01au, skinLight = 0xff6aff3au;
constexpr std::uint32_t shell = 0xfffff8e8u, shellShade = 0xffd8ccb0u, shellOutline = 0xff8a7a5au;
constexpr std::uint32_t shellHighlight = 0xffffffffu, speckle = 0xffa03affu;
constexpr std::uint32_t lips = 0xffff4fb8u, lipShadow = 0xffa01870u, mouthInside = 0xff14081au;
constexpr std::uint32_t teeth = 0xfffff3d6u, tongue = 0xffff7a9au, blush = 0xffff8ac4u, ink = 0xff10101cu;
constexpr std::uint32_t sunglasses = 0xff14141cu, sunglassesLight = 0xff6a6affu, wave = 0xff9dff6au;
} // namespace eggColour
} // namespace vd::mascot
