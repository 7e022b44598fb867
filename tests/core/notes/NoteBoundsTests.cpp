/*
 * Checks the guards that numbers from outside pass before the document uses them. Conversions to
 * int and loudness come first, then notes cut to the length of their sample, the limit used for
 * that cut, and last the tempo grids that are accepted. The tests are mostly tables of values on,
 * just inside and just outside each bound, with infinities and NaN among them.
 */
#include <gtest/gtest.h>

#include "core/input/OutsideNumbers.h"
#include "core/notes/NoteBounds.h"
#include "core/notes/TempoBounds.h"

#include <cmath>
#include <limits>

namespace
{
// An infinity passes any one-sided comparison in its own direction, so the guards need a test of
// their own for it.
constexpr double infinity = std::numeric_limits<double>::infinity();
// Each ordered comparison with NaN is false. A check written as "reject if below or above" would
// let it through, which is why it appears in these tables.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST (OutsideNumbers, ConversionsCheckTheRangeFirst)
{
    struct Case
    {
        double value;
        // Empty when the value, cut towards zero, does not fit an int.
        std::optional<int> within;
        // The nearest int instead of a refusal, or the fallback for NaN.
        int saturated;
    };
    // Converting a double that does not fit an int is undefined behaviour, so the range is checked
    // on the double. The fraction is dropped first: 2147483647.999 still fits, while 2147483648.0
    // does not. The lowest int is written as -2147483647 - 1 because 2147483648 itself is no int
    // literal.
    const Case cases[] = {
        { 61.9, 61, 61 },
        { -61.9, -61, -61 },
        { 2147483647.0, 2147483647, 2147483647 },
        { 2147483647.999, 2147483647, 2147483647 },
        { 2147483648.0, std::nullopt, 2147483647 },
        { -2147483648.0, -2147483647 - 1, -2147483647 - 1 },
        { -2147483648.999, -2147483647 - 1, -2147483647 - 1 },
        { -2147483649.0, std::nullopt, -2147483647 - 1 },
        { 1e300, std::nullopt, 2147483647 },
        { -1e300, std::nullopt, -2147483647 - 1 },
        { infinity, std::nullopt, 2147483647 },
        { -infinity, std::nullopt, -2147483647 - 1 },
        { notANumber, std::nullopt, 0 },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (vd::intWithin (c.value), c.within) << c.value;
        EXPECT_EQ (vd::saturatedInt (c.value), c.saturated) << c.value;
    }
    // The second argument replaces the default fallback of 0, which applies to NaN only.
    EXPECT_EQ (vd::saturatedInt (notANumber, 7), 7);

    // Out-of-range loudness is clamped to 0..1 and NaN becomes 0, so a note is never lost for its
    // loudness.
    const std::pair<double, float> loudness[] = { { 0.25, 0.25f }, { 0.0, 0.0f }, { 1.0, 1.0f }, { -0.5, 0.0f },
                                                  { 1.5, 1.0f },   { 1e300, 1.0f }, { -1e300, 0.0f }, { infinity, 1.0f },
                                                  { notANumber, 0.0f } };
    for (auto& [value, expected] : loudness)
        EXPECT_EQ (vd::unitLoudness (value), expected) << value;
}

TEST (NoteBounds, NotesLieInTheirSample)
{
    struct Case
    {
        const char* what;
        double start, end;
        float loud;
        bool kept;
        // Read only when kept is true; the dropped rows put 0 here.
        double boundedEnd;
        float boundedLoud;
    };
    // A sample of 2 s.
    const Case cases[] = {
        { "inside", 0.5, 1.0, 0.5f, true, 1.0, 0.5f },
        { "from the very start to the very end", 0.0, 2.0, 0.5f, true, 2.0, 0.5f },
        { "ends a rounding past the end", 1.9, 2.00005, 0.5f, true, 2.0, 0.5f },
        { "ends at 3e6 s", 0.5, 3e6, 0.5f, true, 2.0, 0.5f },
        { "ends at an infinite time", 0.5, infinity, 0.5f, false, 0, 0 },
        { "end is no number", 0.5, notANumber, 0.5f, false, 0, 0 },
        { "ends far before the start", 0.5, -1e300, 0.5f, true, 0.0, 0.5f },
        { "ends before it starts (shaping gives it its shortest length)", 0.5, 0.4, 0.5f, true, 0.4, 0.5f },
        { "starts at the end: nothing of it is left", 2.0, 2.5, 0.5f, false, 0, 0 },
        { "starts past the end", 2.5, 3.0, 0.5f, false, 0, 0 },
        { "starts at 3e6 s", 3e6, 3e6 + 1, 0.5f, false, 0, 0 },
        { "starts before the sample", -0.001, 1.0, 0.5f, false, 0, 0 },
        { "starts at -0", -0.0, 1.0, 0.5f, true, 1.0, 0.5f },
        { "start is no number", notANumber, 1.0, 0.5f, false, 0, 0 },
        { "loudness above 1", 0.5, 1.0, 7.0f, true, 1.0, 1.0f },
        { "loudness no number", 0.5, 1.0, std::numeric_limits<float>::quiet_NaN(), true, 1.0, 0.0f },
    };
    // A start must lie in 0 up to but not including 2.0, or the note goes. A finite end is clamped
    // to 0..2.0, so 3e6 becomes 2.0 and -1e300 becomes 0.0, and it may stay before the start. An
    // end that is infinite or NaN drops the note.
    for (auto& c : cases)
    {
        vd::Note n;
        n.pitch = 64;
        n.inst = "bass";
        n.start = c.start;
        n.end = c.end;
        n.loud = c.loud;
        auto b = vd::boundedNote (n, 2.0);
        ASSERT_EQ (b.has_value(), c.kept) << c.what;
        // Nothing to compare for a dropped note, and reading an empty optional would be undefined.
        if (! b)
            continue;
        EXPECT_EQ (b->pitch, 64) << c.what;
        EXPECT_EQ (b->inst, "bass") << c.what;
        EXPECT_EQ (b->start, c.start) << c.what;
        EXPECT_EQ (b->end, c.boundedEnd) << c.what;
        EXPECT_EQ (b->loud, c.boundedLoud) << c.what;
    }

    std::vector<vd::Note> notes (5);
    const double starts[] = { 0.1, 9.0, 0.3, notANumber, 0.5 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        notes[i].start = starts[i];
        notes[i].end = starts[i] + 0.1;
        notes[i].inst = "n" + std::to_string (i);
    }
    // Works in place and keeps the order of what remains: the note at 9.0 s and the one at NaN go,
    // so n0, n2 and n4 move together.
    vd::keepBoundedNotes (notes, 2.0);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].inst, "n0");
    EXPECT_EQ (notes[1].inst, "n2");
    EXPECT_EQ (notes[2].inst, "n4");
}

TEST (NoteBounds, LimitIsTheLoadedSampleOrTheLongestEverRead)
{
    // Length in samples divided by the sample rate: 96000 / 48000 = 2 s.
    EXPECT_DOUBLE_EQ (vd::noteTimeLimit (96000, 48000.0), 2.0);
    EXPECT_DOUBLE_EQ (vd::noteTimeLimit (1, 8000.0), 1.0 / 8000.0);
    // Without samples or without a rate there is no length to use, and the limit becomes 600 s.
    // The rate of 0 must be caught before the division.
    EXPECT_DOUBLE_EQ (vd::noteTimeLimit (0, 48000.0), 600.0);
    EXPECT_DOUBLE_EQ (vd::noteTimeLimit (0, 0.0), 600.0);
    EXPECT_DOUBLE_EQ (vd::noteTimeLimit (1000, 0.0), 600.0);
}

TEST (TempoBounds, FoundGridsTheDocumentTakes)
{
    struct Case
    {
        vd::Grid grid;
        bool usable;
    };
    // The rows show both ends of each range as usable: 20 to 400 BPM, a downbeat up to 600 s
    // either side of zero, and 1 to 255 beats a bar. 255 is also the largest numerator that the
    // single byte in a MIDI time signature can hold. The last flag of the grid makes no
    // difference: the second row has it false and is usable.
    const Case cases[] = {
        { { 120.0, 0.5, 4, true, true }, true },
        { { 20.0, 0.0, 1, true, false }, true },
        { { 400.0, -600.0, 255, true, true }, true },
        { { 120.0, 600.0, 4, true, true }, true },
        { { 120.0, 0.5, 4, false, true }, false },
        { { 0.0, 0.0, 4, true, true }, false },
        { { 19.9, 0.0, 4, true, true }, false },
        { { 400.1, 0.0, 4, true, true }, false },
        { { 1e300, 0.0, 4, true, true }, false },
        { { 1e-300, 0.0, 4, true, true }, false },
        { { infinity, 0.0, 4, true, true }, false },
        { { notANumber, 0.0, 4, true, true }, false },
        { { 120.0, notANumber, 4, true, true }, false },
        { { 120.0, infinity, 4, true, true }, false },
        { { 120.0, 600.5, 4, true, true }, false },
        { { 120.0, 0.0, 0, true, true }, false },
        { { 120.0, 0.0, 256, true, true }, false },
        { { 120.0, 0.0, 2147483647, true, true }, false },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::usableFoundGrid (c.grid), c.usable)
            << c.grid.bpm << " " << c.grid.downbeat << " " << c.grid.beatsPerBar << " " << c.grid.found;
}
