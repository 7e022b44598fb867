#include "ui/screen/CrtRepaint.h"

#include <algorithm>
#include <cmath>

namespace vd::crt
{
namespace
{
/** Two rows more on each side than the scaled rows, at any display scale. */
constexpr int kMargin = 2;
} // namespace

RowSpan bandRows (float top, float height)
{
    return { (int) std::floor (top), (int) std::ceil (top + height) };
}

std::vector<juce::Rectangle<int>> repaintAreas (const RepaintInput& in)
{
    if (in.width <= 0 || in.height <= 0)
        return {};
    if (in.whole)
        return { { 0, 0, in.width, in.height } };

    std::vector<RowSpan> rows;
    const double scale = (double) in.height / (double) std::max (1, in.frameHeight);
    auto addFrameRows = [&] (RowSpan s)
    {
        if (s.y2 > s.y1)
            rows.push_back ({ (int) std::floor (s.y1 * scale), (int) std::ceil (s.y2 * scale) });
    };
    for (auto s : in.frameRows)
        addFrameRows (s);
    for (auto& egg : { in.eggBefore, in.eggNow })
        if (egg)
            addFrameRows (*egg);
    // The band moves with the rendered time: where it was and where it is now.
    for (auto& band : { in.bandBefore, in.bandNow })
        if (band && band->y2 > band->y1)
            rows.push_back (*band);

    // Widened, clipped to the component, and runs that touch or overlap made one.
    for (auto& r : rows)
        r = { std::max (0, r.y1 - kMargin), std::min (in.height, r.y2 + kMargin) };
    rows.erase (std::remove_if (rows.begin(), rows.end(), [] (RowSpan r) { return r.y2 <= r.y1; }), rows.end());
    std::sort (rows.begin(), rows.end(), [] (RowSpan a, RowSpan b) { return a.y1 < b.y1; });
    std::vector<juce::Rectangle<int>> areas;
    for (size_t i = 0; i < rows.size();)
    {
        RowSpan run = rows[i++];
        while (i < rows.size() && rows[i].y1 <= run.y2)
            run.y2 = std::max (run.y2, rows[i++].y2);
        areas.emplace_back (0, run.y1, in.width, run.y2 - run.y1);
    }
    return areas;
}
} // namespace vd::crt
