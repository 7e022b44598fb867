#pragma once

#include <juce_core/juce_core.h>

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

/** A decimal text's value as the framework reads it (String::getDoubleValue): leading white space,
    a sign, digits with one point, an exponent, anything after ignored; "nan" and "inf" too; no
    number reads as 0. The framework gathers the exponent's digits in an int without a bound, so
    "1e99999999999" overflows it (undefined behaviour); such an exponent, far beyond any a double
    holds, saturates here instead: infinity when positive, zero when negative, signed like the
    number. A "," is no decimal point here: a caller that takes one replaces it first. */
double readOutsideDouble (const juce::String& text);

/** A var's number: a string's through readOutsideDouble, anything else converted as the framework
    converts it (a number as it is, a bool as 0 or 1, anything else 0). */
double readOutsideDouble (const juce::var& value);

/** The number stored under `key` in a properties file read from disk, or `fallback` when it holds
    no such key (its fallback set included). */
double readOutsideDouble (const juce::PropertySet& set, juce::StringRef key, double fallback);
} // namespace vd
