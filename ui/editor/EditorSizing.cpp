/*
 * Derives the window's bounds: the width leads, roundHalfEven turns it into a height, and
 * keepRatio fits a proposed rectangle to the ratio. It is pure arithmetic with no stored state.
 */
#include "ui/editor/EditorSizing.h"

#include <cmath>

namespace vd::editor
{
int roundHalfEven (double v)
{
    auto floorV = std::floor (v);
    auto diff = v - floorV;
    if (diff > 0.5)
        return (int) floorV + 1;
    if (diff < 0.5)
        return (int) floorV;
    auto f = (long long) floorV;
    return (int) (f % 2 == 0 ? f : f + 1);
}

int heightForWidth (int width, double ratio) { return roundHalfEven ((double) width / ratio); }

int openingWidth (const juce::var& storedCrtW)
{
    int w = storedCrtW.isVoid() ? kDefaultWidth : (int) storedCrtW;
    return juce::jlimit (kMinWidth, kMaxWidth, w);
}

juce::Rectangle<int> keepRatio (juce::Rectangle<int> proposed, juce::Rectangle<int> previous,
                                DraggedEdges edges, double ratio, int minWidth, int maxWidth)
{
    int w = proposed.getWidth();
    int h = proposed.getHeight();

    bool verticalOnly = (edges.top || edges.bottom) && ! (edges.left || edges.right);
    bool noEdge = ! (edges.top || edges.left || edges.bottom || edges.right);
    // A height off by 1 pixel counts as rounding: at 1.6, height 313 beside an unchanged width of
    // 500 would otherwise widen it to 501.
    bool heightSetByCode = noEdge && w == previous.getWidth() && std::abs (h - previous.getHeight()) > 1;
    if (verticalOnly || heightSetByCode)
        w = roundHalfEven (h * ratio);

    w = juce::jlimit (juce::jmax (1, minWidth), juce::jmax (minWidth, maxWidth), w);
    int newH = roundHalfEven (w / ratio);

    int x = proposed.getX();
    int y = proposed.getY();
    if (edges.left)
        x = proposed.getX() + proposed.getWidth() - w;
    // When the limits cut the width, the height shrinks with it and the top moves down: a top drag
    // to height 1300 gives 1920 x 1200 with y 100 lower.
    if (edges.top)
        y = proposed.getY() + h - newH;
    return { x, y, w, newH };
}
} // namespace vd::editor
