#pragma once

#include <juce_core/juce_core.h>

// JSON from outside (an engine line, a network answer) checked before the framework's parser sees
// it. That parser recurses once per nesting level, and gathers the digits that open a number in a
// signed 64-bit integer and an exponent's digits in an int, neither checked for overflow. Pure
// functions; any thread.
namespace vd
{
/** Deeper than any text the plug-in reads: its engine lines nest once, its answers a few times. */
constexpr int maxJsonNesting = 32;

/** Longer than any text the plug-in reads: a longer one is refused unparsed. */
constexpr int maxJsonBytes = 1024 * 1024;

/** The deepest nesting of arrays and objects in a JSON text, brackets inside strings not counted. */
int jsonNestingDepth (const juce::String& text);

/** The same over NUL-terminated bytes that need not be valid UTF-8. The walk goes byte by byte
    (every character it looks for is ASCII), so a lead byte just before the end cannot carry it
    past the terminator. */
int jsonNestingDepth (const char* utf8);

/** The text's JSON value, or void when the framework's parser must not see it: longer than
    maxJsonBytes, nested deeper than maxJsonNesting, or holding a number that would overflow the integers in which the parser
    gathers its digits: leading digits beyond the signed 64-bit range, or an exponent above
    999,999,999 (the parser's exponent is an int; any real one has three digits), or a minus sign
    outside strings that no digit follows (the parser would read past the text's end). */
juce::var parseOutsideJson (const juce::String& text);
} // namespace vd
