#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** Arithmetic on byte counts that come from outside (a manifest, a catalog): a sum or product that
    does not fit is held at the largest signed 64-bit value instead of wrapping, so a size near 2^63
    makes a requirement no disk meets rather than a negative one every disk meets. */
namespace vd
{
inline juce::int64 saturatingAdd (juce::int64 a, juce::int64 b)
{
    juce::int64 sum = 0;
    if (__builtin_add_overflow (a, b, &sum))
        return b < 0 ? std::numeric_limits<juce::int64>::min() : std::numeric_limits<juce::int64>::max();
    return sum;
}

inline juce::int64 saturatingMul (juce::int64 a, juce::int64 b)
{
    juce::int64 product = 0;
    if (__builtin_mul_overflow (a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<juce::int64>::min() : std::numeric_limits<juce::int64>::max();
    return product;
}
} // namespace vd
