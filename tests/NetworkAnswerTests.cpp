#include <gtest/gtest.h>

#include "setup/NetworkAnswer.h"

namespace
{
juce::String nested (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); }

juce::String readFrom (const juce::String& text, int maxBytes)
{
    juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    return vd::readAnswer (in, maxBytes);
}
} // namespace

TEST (NetworkAnswer, NestingDepthCountsBracketsOutsideStrings)
{
    struct Case
    {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        { "", 0 },
        { "1.3", 0 },
        { "[]", 1 },
        { R"({"a": [1, {"b": []}]})", 4 },
        { "[[[", 3 },                       // unclosed still counts
        { "]]][[", 2 },                     // a stray close does not go below 0
        { R"("[[[[")", 0 },                 // inside a string
        { R"(['[[[['])", 1 },               // the framework's parser takes single quotes too
        { R"(['"', [[1]]])", 3 },           // a double quote inside single quotes opens nothing
        { R"(["'", [[1]]])", 3 },           // and the other way round
        { R"({"a\"[[": [1]})", 2 },         // an escaped quote does not end the string
        { R"(["\\", [[1]]])", 3 },          // an escaped backslash does
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::jsonNestingDepth (juce::String::fromUTF8 (c.text)), c.depth) << c.text;
}

TEST (NetworkAnswer, ReadsUpToTheBoundAndRefusesDeepNesting)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int maxBytes;
        bool kept;
    };
    const auto exact = juce::String::repeatedString ("x", 100);
    const Case cases[] = {
        { "exactly the bound", exact, 100, true },
        { "a byte more", exact + "x", 100, false },
        { "far more than a read block", juce::String::repeatedString ("y", 300000), 200000, false },
        { "32 levels", nested (32), 1000, true },
        { "33 levels", nested (33), 1000, false },
        { "100,000 open brackets", juce::String::repeatedString ("[", 100000), 1048576, false },
        { "deep brackets in a string", "\"" + nested (100) + "\"", 1000, true },
    };
    for (auto& c : cases)
        EXPECT_EQ (readFrom (c.text, c.maxBytes), c.kept ? c.text : juce::String()) << c.what;

    // The framework's own decoding of a whole stream: a UTF-8 byte-order mark is dropped.
    EXPECT_EQ (readFrom (juce::String::fromUTF8 ("\xef\xbb\xbf{\"a\": 1}"), 100), "{\"a\": 1}");
}
