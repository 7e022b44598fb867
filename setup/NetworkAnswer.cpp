#include "setup/NetworkAnswer.h"

#include "core/ExactCompare.h"

#include <cmath>
#include <limits>

namespace vd
{
juce::String readAnswer (juce::InputStream& in, int maxBytes)
{
    juce::MemoryOutputStream body;
    // One byte beyond the bound tells an answer of exactly maxBytes from a longer one.
    body.writeFromInputStream (in, (juce::int64) maxBytes + 1);
    if (body.getDataSize() > (size_t) maxBytes)
        return {};
    auto text = body.toString();
    return jsonNestingDepth (text) > maxJsonNesting ? juce::String() : text;
}

std::optional<juce::int64> wholeNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return (juce::int64) value;
    if (! value.isDouble())
        return std::nullopt;
    // -2^63 and 2^63 are exact doubles; every whole double in [-2^63, 2^63) converts exactly.
    constexpr double limit = 9223372036854775808.0;
    auto d = (double) value;
    if (! std::isfinite (d) || ! exactlyEqual (d, std::floor (d)) || d < -limit || d >= limit)
        return std::nullopt;
    return (juce::int64) d;
}
} // namespace vd
