#include "core/input/OutsideNumbers.h"

namespace vd
{
namespace
{
/** Where the framework's reader would overflow an int on the text's exponent, the exponent the
    text means (integer digits the reader moves into it included), held to a 64-bit range; nothing
    when the reader stays within its int. The walk follows the reader's own: white space, a sign,
    digits with one point (the first 18 significant integer digits kept, each one after them adding
    one to the exponent), then an "e" or "E", a sign and the exponent's digits. */
std::optional<juce::int64> exponentBeyondInt (const juce::String& text)
{
    constexpr int keptDigits = 18;  // the reader's 17 significant digits and one for rounding
    constexpr juce::int64 intMax = std::numeric_limits<int>::max();

    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    int significant = 0;
    juce::int64 moved = 0;  // integer digits beyond those kept
    bool point = false, digits = false;
    for (;; ++p)
    {
        if (p.isDigit())
        {
            digits = true;
            if (point)
                continue;  // the fraction's digits never reach the exponent
            if (significant >= keptDigits)
                ++moved;
            else if (significant > 0 || *p != '0')
                ++significant;
        }
        else if (! point && *p == '.')
            point = true;
        else
            break;
    }
    if (! digits || (*p != 'e' && *p != 'E'))
        return std::nullopt;  // the reader never looks at an exponent
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    juce::int64 exponent = 0;
    bool overflows = false;
    for (; p.isDigit(); ++p)
    {
        // Held just past the int range: enough to know the sum below overflows as well.
        if (! overflows)
            exponent = exponent * 10 + (*p - '0');
        overflows = overflows || exponent > intMax;
    }
    const auto meant = moved + (negative ? -exponent : exponent);
    if (overflows || meant > intMax || meant < -intMax - 1)
        return meant;
    return std::nullopt;
}
} // namespace

double readOutsideDouble (const juce::String& text)
{
    if (auto exponent = exponentBeyondInt (text))
    {
        // The exponent is beyond an int's range, so beyond any double's: what the reader itself
        // answers for an exponent out of a double's range. Only a text of over two billion
        // characters could hold digits enough to bring such an exponent back into range.
        const bool negative = *text.getCharPointer().findEndOfWhitespace() == '-';
        const double saturated = *exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -saturated : saturated;
    }
    return text.getDoubleValue();
}

double readOutsideDouble (const juce::var& value)
{
    return value.isString() ? readOutsideDouble (value.toString()) : (double) value;
}

double readOutsideDouble (const juce::PropertySet& set, juce::StringRef key, double fallback)
{
    if (set.containsKey (key))
        return readOutsideDouble (set.getValue (key));
    if (auto* next = set.getFallbackPropertySet())
        return readOutsideDouble (*next, key, fallback);
    return fallback;
}
} // namespace vd
