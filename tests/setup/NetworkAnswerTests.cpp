#include <gtest/gtest.h>

#include "setup/NetworkAnswer.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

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

TEST (NetworkAnswer, NestingDepthStopsAtTheEndOfBytesThatAreNotUtf8)
{
    // Each text ends in a UTF-8 lead byte, alone or after an escape, that promises bytes the text
    // does not have. Nothing after the terminator may be read: with nothing there AddressSanitizer
    // reports the read, and brackets there would be counted.
    struct Case
    {
        const char* what;
        std::string text;   // without its terminator
        std::string after;  // bytes behind the terminator, in the same buffer
        int depth;
    };
    const Case cases[] = {
        { "four-byte lead at the end", "[\xf0", "", 1 },
        { "four-byte lead before hidden brackets", "[\xf0", "[[[", 1 },
        { "two-byte lead before a hidden bracket", "{\xc3", "[", 1 },
        { "a lone 0xFF", "[[\xff", "[[[[", 2 },
        { "escape then a lead byte in a string", "[\"\\\xe2", "x\"[[", 1 },
        { "escape at the very end", "[\"\\", "\"[[", 1 },
    };
    for (auto& c : cases)
    {
        std::vector<char> bytes (c.text.begin(), c.text.end());
        bytes.push_back (0);
        bytes.insert (bytes.end(), c.after.begin(), c.after.end());
        if (! c.after.empty())
            bytes.push_back (0);
        bytes.shrink_to_fit();
        EXPECT_EQ (vd::jsonNestingDepth (bytes.data()), c.depth) << c.what;
    }

    // A framework string holding such bytes as they came (copied, not converted).
    const char raw[] = "[[\xf0";
    juce::String text (juce::CharPointer_UTF8 (raw), juce::CharPointer_UTF8 (raw + 3));
    EXPECT_EQ (vd::jsonNestingDepth (text), 2);
}

TEST (NetworkAnswer, ParseRefusesNumbersTheParserWouldOverflow)
{
    struct Case
    {
        const char* text;
        bool parsed;
    };
    const Case cases[] = {
        { R"({"n": 9223372036854775807})", true },  // the largest signed 64-bit value
        { R"({"n": -9223372036854775807})", true },
        { R"({"n": 9223372036854775808})", false },
        { R"({"n": -9223372036854775808})", false },  // gathered as a positive value before the sign
        { R"({"n": 99999999999999999999})", false },
        { R"({"n": 99999999999999999999.5})", false },  // gathered before the fraction is seen
        { R"({"n": [1, 99999999999999999999]})", false },
        { R"({"n": 00000000000000000000000000042})", true },  // leading zeros add nothing
        { R"({"n": 1.99999999999999999999999999})", true },  // fraction digits are skipped, not gathered
        { R"({"n": 1e300})", true },
        { R"({"n": 1e999999999})", true },  // an infinity, but no overflow
        { R"({"n": 1e1000000000})", false },
        { R"({"n": 2.5E-00000000099999999999})", false },
        { R"({"n": "99999999999999999999", "m": '1e99999999999'})", true },  // texts are not numbers
    };
    for (auto& c : cases)
        EXPECT_EQ (! vd::parseOutsideJson (c.text).isVoid(), c.parsed) << c.text;
    EXPECT_TRUE (vd::parseOutsideJson (nested (32)).isArray());
    EXPECT_TRUE (vd::parseOutsideJson (nested (33)).isVoid());
}

TEST (NetworkAnswer, ParseRefusesAMinusSignNoDigitFollows)
{
    // The parser takes whatever follows a value's minus sign for its first digit: "<" starts the
    // digits at 12 and overflows 64 bits after 18 more, a terminator is passed and what lies
    // beyond it gathered.
    struct Case
    {
        const char* text;
        bool parsed;
    };
    const Case cases[] = {
        { R"({"n": -5})", true },
        { "{\"n\": -\t 5}", true },  // white space after the sign is skipped by the parser too
        { R"([1e-5, -0.5, "-", 'a-'])", true },
        { R"([-])", false },
        { R"({"n": -})", false },
        { R"([-<223372036854775808])", false },
        { R"({"n": --1})", false },
        { R"({"n": -a123456789012345678})", false },
        { "[-\xc3\xa9]", false },
    };
    for (auto& c : cases)
        EXPECT_EQ (! vd::parseOutsideJson (juce::String::fromUTF8 (c.text)).isVoid(), c.parsed) << c.text;

    // An answer holding a NUL byte right after the sign, with digits beyond it (found by fuzzing).
    const char bytes[] = "[[844,[[-\0" "9223372036854775808]]]]";
    juce::MemoryInputStream in (bytes, sizeof (bytes) - 1, false);
    EXPECT_TRUE (vd::parseOutsideJson (vd::readAnswer (in)).isVoid());
}

TEST (NetworkAnswer, WholeNumbersOnlyWithin64Bits)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        juce::var value;
        std::optional<juce::int64> expected;
    };
    const Case cases[] = {
        { "int", 5, 5 },
        { "int64", (juce::int64) 5465642136, 5465642136 },
        { "whole double", 5e9, 5000000000 },
        { "negative whole double", -3.0, -3 },
        { "-2^63", -9223372036854775808.0, std::numeric_limits<juce::int64>::min() },
        { "2^63", 9223372036854775808.0, std::nullopt },
        { "1e19", 1e19, std::nullopt },
        { "1e300", 1e300, std::nullopt },
        { "-1e300", -1e300, std::nullopt },
        { "infinity", inf, std::nullopt },
        { "minus infinity", -inf, std::nullopt },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { "fraction", 15.5, std::nullopt },
        { "text", "20", std::nullopt },
        { "bool", true, std::nullopt },
        { "void", juce::var(), std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::wholeNumber (c.value), c.expected) << c.what;
}
