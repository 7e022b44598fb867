/*
 * Draws the result roll by joining the screen's state to the layout code. drawRoll gathers the
 * palette, the shaped notes and the play state into a view, and layRoll sends its rectangles back
 * through CanvasSink, which turns logical units into device pixels.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtRoll.h"

using namespace vd::palette;

namespace
{
/** Fills the roll's rectangles into the canvas: each edge moved by the offset and taken to the
    nearest device pixel, halves up. */
class CanvasSink : public vd::roll::Sink
{
public:
    CanvasSink (px::Canvas& c, float f) : canvas (c), fade (f) {}

    void fill (const vd::roll::Rect& r) override
    {
        canvas.opacity = r.panel ? 0.85f * fade : fade;
        // Edges are rounded one by one instead of rounding a width, so rectangles sharing an edge
        // meet without gap or overlap. At density 2 without offset, 37.25 becomes pixel 75.
        canvas.fillReal (device (r.x1, canvas.offsetX), device (r.y1, canvas.offsetY), device (r.x2, canvas.offsetX),
                         device (r.y2, canvas.offsetY), r.colour);
    }

private:
    int device (double logical, float offset) const
    {
        return (int) std::floor ((logical + offset) * canvas.density + 0.5);
    }

    px::Canvas& canvas;
    float fade;
};
} // namespace

void CrtScreen::drawRoll (float fade)
{
    const vd::roll::Colours colours { P[24], P[25], P[26], P[27], P[28], FAM };
    auto* play = processor.apvts.getRawParameterValue ("play");
    // The view refers to `shaped` without copying it, so the notes must not change until layRoll
    // returns.
    const vd::roll::View view { shaped,
                                rollLo,
                                rollHi,
                                processor.sampleLength,
                                processor.sampleRate,
                                processor.grid,
                                play != nullptr && play->load() > 0.5f,
                                processor.playPosition.load(),
                                canvas.density };
    CanvasSink sink (canvas, fade);
    vd::roll::layRoll (view, colours, sink);
    canvas.opacity = 1.0f;
}
