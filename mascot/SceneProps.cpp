/*
 * Builds the sprites as lists of coloured boxes from small tables and formulas. The order in a
 * list matters: later boxes cover earlier ones, so a caller must fill them in sequence. No state
 * is kept; time, age, scale and the text measure come in as arguments, so equal input gives an
 * equal picture.
 */
#include "mascot/SceneProps.h"

#include <algorithm>
#include <cmath>

#include "mascot/EggPose.h"

namespace vd::mascot
{
namespace
{
std::uint32_t mapChannels (std::uint32_t c, double (*f) (double))
{
    // Starts opaque, so the alpha of the input is dropped. Only the upper end is limited: f must
    // not return a negative value, whose bits would spill into the other channels. A channel of
    // 128 times 0.55 gives 70.
    std::uint32_t out = 0xff000000u;
    for (int shift : { 16, 8, 0 })
    {
        const double v = f ((double) ((c >> shift) & 0xffu));
        out |= (std::uint32_t) std::min (255, nearest (v)) << shift;
    }
    return out;
}

struct PoopRow
{
    int start, count;
};
// Start column and count of each row, in big pixels of 2 units: { -1, 9 } runs from x - 2 to x +
// 16.
constexpr PoopRow poopRows[] { { 2, 3 }, { 1, 5 }, { 0, 7 }, { 1, 5 }, { -1, 9 }, { -2, 11 }, { -2, 11 } };

struct IconRect
{
    int x, y, w, h;
    std::uint32_t colour;
};
constexpr std::uint32_t edge = 0xff7a8aa8u, paper = 0xffe8f4ffu;
// Edges come before the paper laid over them, which leaves a border one unit wide. The last
// rectangle is the ground of the waveform bars and covers rows 9 to 17, while the bars reach rows
// 10 to 16.
constexpr IconRect iconTable[] {
    { 0, 0, 13, 22, edge },  { 12, 5, 6, 17, edge }, { 1, 1, 11, 20, paper },      { 12, 6, 5, 15, paper },
    { 12, 1, 1, 5, edge },   { 12, 5, 5, 1, edge },  { 13, 1, 4, 4, 0xffb4c4dcu }, { 13, 0, 1, 1, edge },
    { 17, 5, 1, 1, edge },   { 3, 9, 12, 9, 0xff2a5a12u },
};
} // namespace

std::uint32_t poopDark (std::uint32_t c)
{
    return mapChannels (c, [] (double v) { return v * 0.55; });
}

std::uint32_t poopLight (std::uint32_t c)
{
    return mapChannels (c, [] (double v) { return v + (255.0 - v) * 0.35; });
}

std::vector<Box> poopBoxes (double x, std::uint32_t c, std::uint32_t eyes)
{
    const auto dark = poopDark (c), light = poopLight (c);
    std::vector<Box> boxes;
    for (int r = 0; r < 7; ++r)
    {
        const auto [start, count] = poopRows[r];
        for (int i = 0; i < count; ++i)
        {
            // Both ends of a row and the whole bottom row are dark; the second pixel of the upper
            // five rows is light, which puts the highlight on the left.
            std::uint32_t colour = r == 6 ? dark : c;
            if (i == 0 || i == count - 1)
                colour = dark;
            else if (i == 1)
                colour = (count == 2 || r == 6) ? dark : (r <= 4 ? light : c);
            boxes.push_back ({ x + 2.0 * (start + i), 113.0 + 2.0 * r, 2, 2, colour });
        }
    }
    for (double ex : { x + 2.0, x + 10.0 })
    {
        boxes.push_back ({ ex, 119, 2, 2, eyes });
        boxes.push_back ({ ex, 120, 2, 1, 0xff000000u });
    }
    return boxes;
}

double iconBounce (double age)
{
    // The clamp makes a negative or old age give no bounce; the peak, 8 units up, is at 0.175 s.
    const double a = std::clamp (age / 0.35, 0.0, 1.0);
    return a < 1.0 ? -8.0 * std::sin (3.14159265358979323846 * a) : 0.0;
}

std::vector<Box> iconBoxes (double L, double T, double s, double t, int density)
{
    const double minSize = 1.0 / std::max (1, density);
    auto scaled = [&] (double ox, double oy, double w, double h, std::uint32_t colour) {
        // Rounding can turn a thin part into zero width, for example 1 * 0.4; the minimum keeps it
        // visible, 0.5 units at density 2.
        return Box { L + nearest (ox * s), T + nearest (oy * s), std::max ((double) nearest (w * s), minSize),
                     std::max ((double) nearest (h * s), minSize), colour };
    };
    std::vector<Box> boxes;
    for (const auto& r : iconTable)
        boxes.push_back (scaled (r.x, r.y, r.w, r.h, r.colour));
    for (int j = 0; j < 10; ++j)
    {
        // k is 0 to 3, so a bar is 1 to 7 units high and stays centred on row 13.
        const int k = nearest (3.0 * std::abs (std::sin (1.3 * j + 4.0 * t)));
        boxes.push_back (scaled (j + 4, 13 - k, 1, 2 * k + 1, 0xffb6ff7au));
    }
    return boxes;
}

juce::String fitIconLabel (const juce::String& name, const std::function<float (const juce::String&)>& measure)
{
    auto text = name.toUpperCase();
    if (std::ceil (measure (text)) <= 70.0f)
        return text;
    // The dots are measured with the text, so the result fits as a whole. The loop also stops at
    // an empty text, leaving just the dots.
    while (text.isNotEmpty() && std::ceil (measure (text + "..")) > 70.0f)
        text = text.dropLastCharacters (1);
    return text + "..";
}

int iconLabelX (double L, double w)
{
    const int x = nearest (L + 9.0 - w / 2.0);
    if (x < 2)
        return 2;
    // With L = 144 and w = 40 the label starts at 133. The inner max lets the left limit win when
    // a label is too wide for both.
    return std::min (std::max (nearest (304.0 - w), 2), x);
}

std::vector<Box> littleEggBoxes (double x, double y, double rise, double crack)
{
    std::vector<Box> boxes;
    // Any crack above zero removes the top four rows at once.
    for (int i = crack > 0.0 ? 4 : 0; i <= 10; ++i)
    {
        const double row = nearest (y + i - 11.0 * rise);
        const double u = (i - 5.5) / 6.0;
        // Half the width of an oval: 2 at the top row, 5 in the middle and 3 at the bottom, so
        // rows are 5, 11 and 7 pixels wide.
        const int d = nearest (5.0 * std::sqrt (std::max (0.0, 1.0 - u * u)));
        for (int j = -d; j <= d; ++j)
        {
            std::uint32_t colour = 0xfffff8e8u;
            if (i == 10 || std::abs (j) == d)
                colour = 0xff8a7a5au;
            else if ((i + j) % 5 == 0)
                colour = 0xffa03affu;
            boxes.push_back ({ x + j, row, 1, 1, colour });
        }
    }
    return boxes;
}
} // namespace vd::mascot
