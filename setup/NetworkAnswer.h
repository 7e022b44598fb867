#pragma once

#include <juce_core/juce_core.h>

/** Small JSON answers from the network (the version feed, the LARGE manifest), read so that no
    server can make them cost unbounded memory or stack: the body is read up to a bound, and a text
    nested deeper than any real answer is refused before the framework's parser (which recurses
    once per level) sees it. */
namespace vd
{
constexpr int maxAnswerBytes = 1024 * 1024;
constexpr int maxAnswerNesting = 32;

/** The deepest nesting of arrays and objects in a JSON text, brackets inside strings not counted. */
int jsonNestingDepth (const juce::String& text);

/** The stream's text (decoded as the framework decodes a whole stream), or empty, like no answer,
    when it holds more than maxBytes or nests deeper than maxAnswerNesting. */
juce::String readAnswer (juce::InputStream& in, int maxBytes = maxAnswerBytes);
} // namespace vd
