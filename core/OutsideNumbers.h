#pragma once

#include <cmath>
#include <limits>
#include <optional>

// Numbers read from outside text (an engine line, a saved project) arrive as doubles of any size,
// or not as numbers at all. Converting one to int or float outside the target's range is undefined
// behaviour, so every such conversion goes through here. Pure; any thread.
namespace vd
{
/** The value truncated towards zero when it is a finite number that fits an int, else nothing. */
inline std::optional<int> intWithin (double value)
{
    // Both limits are exact doubles; truncation keeps anything in (-2^31 - 1, 2^31) in range.
    constexpr double below = (double) std::numeric_limits<int>::min() - 1.0;
    constexpr double above = (double) std::numeric_limits<int>::max() + 1.0;
    if (! (value > below && value < above))
        return std::nullopt;
    return (int) value;
}

/** The value truncated towards zero and held inside the int range; `ifNotANumber` for NaN. */
inline int saturatedInt (double value, int ifNotANumber = 0)
{
    if (std::isnan (value))
        return ifNotANumber;
    if (auto v = intWithin (value))
        return *v;
    return value > 0.0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

/** A loudness held to 0..1 as a float; what is not a number counts as silent. */
inline float unitLoudness (double value)
{
    if (! (value > 0.0))
        return 0.0f;
    return value < 1.0 ? (float) value : 1.0f;
}
} // namespace vd
