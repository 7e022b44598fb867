/*
 * Works out which pitches the result roll has to cover.
 */
#include "ui/screen/CrtDisplayCopy.h"

#include <algorithm>

namespace vd::crt
{
std::pair<int, int> rollRange (const std::vector<vd::ShapedNote>& shaped)
{
    int lo = 48, hi = 72;
    if (! shaped.empty())
    {
        auto [minIt, maxIt] = std::minmax_element (shaped.begin(), shaped.end(),
                                                   [] (const auto& a, const auto& b) { return a.pitch < b.pitch; });
        lo = minIt->pitch;
        hi = maxIt->pitch;
    }
    // Pitches 60 to 64 span only 4, so the middle 62 widens them to 56 to 68, and the margin makes
    // that 55 to 69.
    if (hi - lo < 12)
    {
        int mid = (lo + hi) / 2;
        lo = mid - 6;
        hi = mid + 6;
    }
    return { lo - 1, hi + 1 };
}
} // namespace vd::crt
