#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Small JSON answers from the network (the version feed, the LARGE manifest), read so that no
    server can make them cost unbounded memory or stack, or reach undefined behaviour: the body is
    read up to a bound, a text nested deeper than any real answer is refused before the framework's
    parser (which recurses once per level) sees it, and every number is range-checked before it
    becomes an integer. */
namespace vd
{
constexpr int maxAnswerBytes = 1024 * 1024;
constexpr int maxAnswerNesting = 32;

/** The deepest nesting of arrays and objects in a JSON text, brackets inside strings not counted. */
int jsonNestingDepth (const juce::String& text);

/** The same over NUL-terminated bytes that need not be valid UTF-8. The walk goes byte by byte
    (every character it looks for is ASCII), so a lead byte just before the end cannot carry it
    past the terminator. */
int jsonNestingDepth (const char* utf8);

/** The stream's text (decoded as the framework decodes a whole stream), or empty, like no answer,
    when it holds more than maxBytes or nests deeper than maxAnswerNesting. */
juce::String readAnswer (juce::InputStream& in, int maxBytes = maxAnswerBytes);

/** The text's JSON value, or void when the framework's parser must not see it: nested deeper than
    maxAnswerNesting, or holding a number that would overflow the integers in which the parser
    gathers its digits: leading digits beyond the signed 64-bit range, or an exponent above
    999,999,999 (the parser's exponent is an int; any real one has three digits). */
juce::var parseAnswer (const juce::String& text);

/** A JSON value as a whole number: an integer, or a double that is finite, has no fraction and
    lies within the signed 64-bit range. Nothing for every other value (1e300, an infinity, 1.5,
    texts, booleans), so no number from outside reaches a conversion it does not fit. */
std::optional<juce::int64> wholeNumber (const juce::var& value);
} // namespace vd
