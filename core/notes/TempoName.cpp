/*
 * Finds each "bpm" in a lower-cased copy of the name and tries the number before it, then the one
 * after it. One scanner serves both directions: it skips separators, collects digits, commas and
 * dots, and passes the run on to be parsed as a decimal. A number outside the accepted range
 * counts as none, so the search goes on.
 */
#include "core/notes/TempoName.h"

namespace vd
{
namespace
{
bool isSeparator (char32_t c) { return c == U' ' || c == U'-' || c == U'.' || c == U'_'; }
bool isNumberChar (char32_t c) { return (c >= U'0' && c <= U'9') || c == U',' || c == U'.'; }

/** The leading decimal number of a run of digits and dots (".12" reads 0.12, "1.2.3" reads 1.2);
    empty when it starts with no digit at all. */
std::optional<double> leadingDecimal (const std::u32string& run)
{
    double value = 0.0, scale = 1.0;
    bool anyDigit = false, afterPoint = false;
    for (auto c : run)
    {
        if (c == U'.')
        {
            if (afterPoint)
                break;
            afterPoint = true;
            continue;
        }
        if (c < U'0' || c > U'9')
            break;
        anyDigit = true;
        auto digit = (double) (c - U'0');
        // The scale shrinks before it is used, so "120.5" adds 5 * 0.1 to 120.
        if (afterPoint)
            value += digit * (scale *= 0.1);
        else
            value = value * 10.0 + digit;
    }
    if (! anyDigit)
        return std::nullopt;
    return value;
}

/** The number that starts at pos and runs in direction step (+1 forwards, -1 backwards), after
    any separators; empty when there is none. */
std::optional<double> numberAt (const std::u32string& name, long pos, int step)
{
    // Signed, because a backward scan steps to -1, as does the start position when the name begins
    // with "bpm".
    const auto size = (long) name.size();
    auto inside = [size] (long p) { return p >= 0 && p < size; };
    if (! inside (pos))
        return std::nullopt;
    while (inside (pos) && isSeparator (name[(size_t) pos]))
        pos += step;
    if (! inside (pos))
        return std::nullopt;

    std::u32string run;
    while (inside (pos) && isNumberChar (name[(size_t) pos]))
    {
        run.push_back (name[(size_t) pos]);
        pos += step;
    }
    // A backward scan collects "120" as "021".
    if (step < 0)
        run.assign (run.rbegin(), run.rend());
    for (auto& c : run)
        if (c == U',')
            c = U'.';
    // A run of commas alone ends up empty here.
    while (! run.empty() && run.back() == U'.')
        run.pop_back();
    if (run.empty())
        return std::nullopt;
    return leadingDecimal (run);
}

bool acceptable (const std::optional<double>& t) { return t && *t >= nameTempoMin && *t <= nameTempoMax; }
} // namespace

std::optional<double> tempoFromFileName (const std::u32string& nameWithoutExtension)
{
    std::u32string name = nameWithoutExtension;
    for (auto& c : name)
        if (c >= U'A' && c <= U'Z')
            c = c - U'A' + U'a';

    for (auto i = name.find (U"bpm"); i != std::u32string::npos; i = name.find (U"bpm", i + 3))
    {
        // In "01 bpm 96" the 1 is below the minimum, so the 96 is returned.
        if (auto before = numberAt (name, (long) i - 1, -1); acceptable (before))
            return before;
        if (auto after = numberAt (name, (long) i + 3, +1); acceptable (after))
            return after;
    }
    return std::nullopt;
}
} // namespace vd
