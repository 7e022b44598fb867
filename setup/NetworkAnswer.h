#pragma once

#include <juce_core/juce_core.h>

#include "core/input/OutsideJson.h"

#include <optional>

/** Small JSON answers from the network (the version feed, the LARGE manifest), read so that no
    server can make them cost unbounded memory or stack, or reach undefined behaviour: the body is
    read up to a bound, a text nested deeper than any real answer is refused before the framework's
    parser (which recurses once per level) sees it, and every number is range-checked before it
    becomes an integer. */
namespace vd
{
constexpr int maxAnswerBytes = 1024 * 1024;
static_assert (maxAnswerBytes <= maxJsonBytes, "an answer is read whole by the JSON checks");

/** The stream's text (decoded as the framework decodes a whole stream), or empty, like no answer,
    when it holds more than maxBytes or nests deeper than maxJsonNesting. */
juce::String readAnswer (juce::InputStream& in, int maxBytes = maxAnswerBytes);

/** A JSON value as a whole number: an integer, or a double that is finite, has no fraction and
    lies within the signed 64-bit range. Nothing for every other value (1e300, an infinity, 1.5,
    texts, booleans), so no number from outside reaches a conversion it does not fit. */
std::optional<juce::int64> wholeNumber (const juce::var& value);
} // namespace vd
