#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The scene's sprites as data: the poop's rows and shading, the sample icon's rectangles at a scale,
// its label fitted to the panel, the little egg's pixels. Drawn by the screen (mascot/SceneSprites.cpp).
namespace vd::mascot
{
/** A filled rectangle in panel units. */
struct Box
{
    double x = 0, y = 0, w = 0, h = 0;
    std::uint32_t colour = 0;
};

/** Each RGB channel x 0.55 (dark) or + (255 - channel) x 0.35 (light), nearest, opaque. */
std::uint32_t poopDark (std::uint32_t c);
std::uint32_t poopLight (std::uint32_t c);

/** The poop's 2 x 2 big pixels and eyes at reference column x (top row at y 113). `eyes` is P[15]. */
std::vector<Box> poopBoxes (double x, std::uint32_t colour, std::uint32_t eyes);

/** The sample icon's vertical bounce at an age: -8 sin(pi a) over the first 0.35 s, then 0. */
double iconBounce (double age);

/** The icon's rectangles (the ten of the table, then the waveform bars) for a top-left corner (L, T),
    scale s, frame time t, at a density (sizes at least one device pixel). */
std::vector<Box> iconBoxes (double L, double T, double s, double t, int density);

/** The label text: upper-cased, shortened with ".." to at most 70 units wide. */
juce::String fitIconLabel (const juce::String& name, const std::function<float (const juce::String&)>& measure);

/** The label's left edge for the icon's left L and the label width w: centred, kept within 2..304. */
int iconLabelX (double L, double w);

/** The little egg of scenario C at (x, y) with rise and crack in 0..1, one unit per pixel. */
std::vector<Box> littleEggBoxes (double x, double y, double rise, double crack);
} // namespace vd::mascot
