#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

#include "ui/screen/CrtFrameChanges.h"

// Which parts of the window a frame has to show again. Areas are whole rows of the component:
// the framework's scaled image drawing steps along each row from its left end, so a row drawn
// whole gives exactly the pixels of a full repaint.
namespace vd::crt
{
struct RepaintInput
{
    bool whole = false;               // something besides the frame changed: the size, the level, the overlay
    std::vector<RowSpan> frameRows;   // rows of the frame image that changed
    int frameHeight = 1;              // frame image height in pixels
    int width = 0, height = 0;        // component size
    std::optional<RowSpan> bandBefore, bandNow;   // the rolling band's rows (component) last shown and now
    std::optional<RowSpan> eggBefore, eggNow;     // the 3D egg's rows (frame image), when drawn
};

/** The areas to repaint, in component coordinates; empty when the window would show the same
    pixels again. Each area reaches a little past its rows, for the rounding of the scaling. */
std::vector<juce::Rectangle<int>> repaintAreas (const RepaintInput& in);

/** The component rows the rolling band covers (top and height as drawn). */
RowSpan bandRows (float top, float height);
} // namespace vd::crt
