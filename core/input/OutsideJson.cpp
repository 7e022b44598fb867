#include "core/input/OutsideJson.h"

#include <limits>

namespace vd
{
namespace
{
struct JsonScan
{
    int deepest = 0;
    bool hugeNumber = false;  // digits the framework's parser would overflow in gathering them
    bool loneMinus = false;   // a minus sign whose number has no first digit
};

bool isDigit (char c) { return c >= '0' && c <= '9'; }

/** Whether a digit follows, white space skipped. The framework's parser takes whatever follows a
    value's minus sign for the number's first digit: another character starts its digits off far
    from any value the text holds, and a terminator is read as one and passed, so the parser goes
    on gathering digits from beyond the text's end. */
bool digitFollows (const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return isDigit (*p);
}

/** One pass over the bytes, strings skipped. The framework's parser takes strings in single quotes
    too: a '"' inside one must not hide the brackets after it. It gathers the digits that open a
    number in a signed 64-bit integer and an exponent's in an int (to which it later adds up to one
    per byte of the text), and skips a fraction's beyond the first few: each run of digits is held
    to what its own accumulator takes. */
JsonScan scanJson (const char* utf8)
{
    constexpr auto leadingMax = (juce::uint64) std::numeric_limits<juce::int64>::max();
    constexpr juce::uint64 exponentMax = 999999999;
    // parseOutsideJson refuses longer texts, which keeps the exponent's later additions in an int.
    static_assert (exponentMax + maxJsonBytes <= (juce::uint64) std::numeric_limits<int>::max());
    JsonScan scan;
    int depth = 0;
    char quote = 0;             // the open string's quote character, 0 outside strings
    char before = 0, last = 0;  // the two bytes before the current one, outside strings
    juce::uint64 limit = 0;     // the current run's largest value; 0: a fraction, not gathered
    juce::uint64 value = 0;
    for (auto* p = utf8; *p != 0; ++p)
    {
        auto c = *p;
        if (quote != 0)
        {
            if (c == '\\')
            {
                if (*++p == 0)
                    break;
            }
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (isDigit (c))
        {
            if (! isDigit (last))
            {
                auto exponent = last == 'e' || last == 'E'
                                || ((last == '+' || last == '-') && (before == 'e' || before == 'E'));
                limit = exponent ? exponentMax : last == '.' ? 0 : leadingMax;
                value = 0;
            }
            if (limit != 0)
            {
                auto digit = (juce::uint64) (c - '0');
                if (value > (limit - digit) / 10)
                    scan.hugeNumber = true;
                else
                    value = value * 10 + digit;
            }
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-' && ! digitFollows (p + 1))
            scan.loneMinus = true;
        else if (c == '[' || c == '{')
            scan.deepest = juce::jmax (scan.deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        before = last;
        last = c;
    }
    return scan;
}
} // namespace

int jsonNestingDepth (const char* utf8) { return scanJson (utf8).deepest; }

int jsonNestingDepth (const juce::String& text) { return jsonNestingDepth (text.toRawUTF8()); }

juce::var parseOutsideJson (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxJsonBytes)
        return {};
    auto scan = scanJson (text.toRawUTF8());
    if (scan.deepest > maxJsonNesting || scan.hugeNumber || scan.loneMinus)
        return {};
    return juce::JSON::parse (text);
}
} // namespace vd
