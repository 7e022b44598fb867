/*
 * Checks that vd::readOutsideDouble turns text, juce::var values and stored properties into the
 * doubles JUCE itself would give, while exponents too large for an int end as infinity or zero
 * with the sign kept. The first test states its expected values, the second takes them from JUCE,
 * and the last two repeat the extreme cases through the var and property set overloads.
 */
#include <gtest/gtest.h>

#include "core/ExactCompare.h"
#include "core/input/OutsideNumbers.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();

/** Equal as doubles, with NaN equal to NaN and the sign of a zero counted. */
bool sameDouble (double a, double b)
{
    // NaN compares unequal even to itself, so it is handled before the ordinary comparison; a NaN
    // against a number is a mismatch.
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    // 0.0 and -0.0 compare equal, so the sign bit is what makes a lost minus, as in "-1e-400",
    // fail.
    return vd::exactlyEqual (a, b) && std::signbit (a) == std::signbit (b);
}
} // namespace

TEST (OutsideNumberText, ReadsAsTheFrameworkReadsAndSaturatesHugeExponents)
{
    struct Case
    {
        juce::String text;
        double value;
    };
    // This is 1 followed by 30 zeros. With e2147483640 the 13 dropped digits bring the exponent to
    // 2147483653, which is 6 more than an int holds.
    const juce::String thirtyOneDigits = "1" + juce::String::repeatedString ("0", 30);
    // Reading stops at the first character that does not fit, and what came before counts: "
    // 2.5x" gives 2.5 and "1e+" gives 1. Text with no number at its start gives 0, not an error.
    const Case cases[] = {
        { "61.5", 61.5 },
        { "-2.25", -2.25 },
        { "+3", 3.0 },
        { " \t\n7", 7.0 },
        { "1E2", 100.0 },
        { "1e308", 1e308 },
        { "1e309", infinity },  // beyond the largest double, about 1.8e308
        { "-1e309", -infinity },
        { "1e-400", 0.0 },
        { "-1e-400", -0.0 },
        { "1e99999999999", infinity },
        { "-1e99999999999", -infinity },
        { "1e-99999999999", 0.0 },
        { "-1e-99999999999", -0.0 },
        { "2.5e+99999999999", infinity },
        { "1e2147483647", infinity },   // the largest exponent an int holds
        { "1e2147483648", infinity },   // one more
        { "1e-2147483648", 0.0 },
        { "1e00000000000000000002", 100.0 },  // leading zeros of an exponent add nothing
        { "  2.5x", 2.5 },
        { "", 0.0 },
        { "abc", 0.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "1e-", 1.0 },
        { "1,5", 1.0 },  // a comma is the caller's to replace
        { ".e99999999999", 0.0 },  // no digits: no number, the exponent never read
        { "-inf", -infinity },
        { "nan", std::numeric_limits<double>::quiet_NaN() },
        // 31 integer digits: 13 beyond the 18 the reader keeps go into the exponent, and with
        // 2147483640 more the sum leaves an int.
        { thirtyOneDigits + "e2147483640", infinity },
        { thirtyOneDigits + "e-2147483647", 0.0 },
        { thirtyOneDigits + "e-99999999999", 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto read = vd::readOutsideDouble (c.text);
        EXPECT_TRUE (sameDouble (read, c.value)) << c.text << ": " << read << ", not " << c.value;
    }
}

TEST (OutsideNumberText, OrdinaryTextsReadExactlyAsTheFrameworkReadsThem)
{
    // The expected value is JUCE's own result, so a text belongs here only if its exponent fits an
    // int; 9e2147483647 uses the largest one. Longer exponents belong in the table above, with
    // their values written out.
    const char* texts[] = { "0",       "-0",        "120",        "96.5",         "0.1",     "  -17.25e-3",
                            "1e-307",  "1e-308",    "1e-309",     "4.9e-324",     "1e310",   "123456789012345678901234",
                            "1.5e3kg", "0x10",      "--1",        "+-1",          "1.2.3",   "0e5",
                            "0e400",   "00001e1",   "9e2147483647", "1e-2147483647", "INF",  "+NaN" };
    for (auto* text : texts)
        EXPECT_TRUE (sameDouble (vd::readOutsideDouble (juce::String (text)), juce::String (text).getDoubleValue()))
            << text;
}

TEST (OutsideNumberText, VarsReadTheirStringsThroughTheGuard)
{
    struct Case
    {
        juce::var value;
        double read;
    };
    // Strings take the same path as plain text, while numbers and booleans convert directly and an
    // empty var or an array gives 0. The cast comes before the shift because 1 << 40 would
    // overflow an int; the result, 2 to the 40th, is exact in a double.
    const Case cases[] = {
        { juce::var ("1e99999999999"), infinity },
        { juce::var ("-1e99999999999"), -infinity },
        { juce::var ("96.5"), 96.5 },
        { juce::var (7), 7.0 },
        { juce::var ((juce::int64) 1 << 40), 1099511627776.0 },
        { juce::var (2.5), 2.5 },
        { juce::var (true), 1.0 },
        { juce::var(), 0.0 },
        { juce::var (juce::Array<juce::var> { 1, 2 }), 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (sameDouble (vd::readOutsideDouble (c.value), c.read)) << c.value.toString();
}

TEST (OutsideNumberText, PropertyFilesReadTheirNumbersThroughTheGuard)
{
    // rateB exists only in the fallback set, so reading 0.75 shows that the fallback is asked
    // before the default is used.
    juce::PropertySet fallback;
    fallback.setValue ("rateB", "0.75");
    juce::PropertySet prefs;
    prefs.setFallbackPropertySet (&fallback);
    prefs.setValue ("rateA", "1e99999999999");
    prefs.setValue ("rateC", "0.25");
    prefs.setValue ("rateD", "-1e-99999999999");

    EXPECT_EQ (vd::readOutsideDouble (prefs, "rateA", 0.0), infinity);
    EXPECT_EQ (vd::readOutsideDouble (prefs, "rateB", 0.0), 0.75);
    EXPECT_EQ (vd::readOutsideDouble (prefs, "rateC", 0.0), 0.25);
    // The default is 1.0 here so that a zero can come only from the stored text, and sameDouble is
    // used because EXPECT_EQ would accept 0.0 for -0.0.
    EXPECT_TRUE (sameDouble (vd::readOutsideDouble (prefs, "rateD", 1.0), -0.0));
    EXPECT_EQ (vd::readOutsideDouble (prefs, "missing", 3.5), 3.5);
}
