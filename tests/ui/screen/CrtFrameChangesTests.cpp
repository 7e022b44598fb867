/*
 * Runs the partial frame compositor beside a full rebuild and demands identical pixels, then
 * checks the smaller pieces that decide what is redrawn: marked rows joined into runs, frame rows
 * mapped to window rectangles, and the question of whether the egg's image is due. The long
 * comparison keeps two glows, one driven by compositeChanges, the other by glowDue and buildGlow,
 * and feeds both from the same canvas. Canvas, frame and memory carry over from step to step, so
 * the order of the steps is part of that test. The remaining tests are mostly tables of inputs and
 * hand-worked results.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <functional>

#include "ui/screen/CrtFrameChanges.h"
#include "ui/screen/CrtRepaint.h"

namespace
{
using namespace vd::crt;

/** A picture in plain memory, 320 d x 200 d opaque pixels. */
struct Picture
{
    // In device pixels: density 2 gives 640 x 400.
    int w, h;
    std::vector<std::uint32_t> px;

    // Members are initialised in the order of their declaration, so w and h must stay declared
    // before px, whose size is computed from them.
    explicit Picture (int density) : w (320 * density), h (200 * density), px ((size_t) w * (size_t) h, 0xff00002au) {}
    // A view into px, with the row stride in bytes as its last value; it is only good while px
    // keeps its storage.
    PixelRows rows() { return { reinterpret_cast<std::uint8_t*> (px.data()), w, h, w * 4 }; }
    // Does not clip: the rectangle must lie inside the picture, or the write leaves px.
    void fill (int x, int y, int fw, int fh, std::uint32_t colour)
    {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i)
                px[(size_t) j * (size_t) w + (size_t) i] = colour;
    }
};

// The test hands over only the GlowState and later reads pixels here, so the state has to refer to
// these members and the Glow must outlive it.
struct Glow
{
    std::vector<float> grid, scratch;
    std::vector<std::uint8_t> pixels;
    int tick = 0, key = -1;
    GlowState state() { return { grid, scratch, pixels, tick, key }; }
};

/** The rows in which two pictures differ. */
RowFlags differingRows (const Picture& a, const Picture& b)
{
    RowFlags rows ((size_t) a.h, 0);
    // Both pictures must have the same size, since the width and height of a also set how much of
    // b is read.
    for (int y = 0; y < a.h; ++y)
        rows[(size_t) y] = ! std::equal (a.px.begin() + (ptrdiff_t) y * a.w, a.px.begin() + (ptrdiff_t) (y + 1) * a.w,
                                          b.px.begin() + (ptrdiff_t) y * b.w);
    return rows;
}

struct Step
{
    // Shown in the failure trace and also read by the test: a text starting with "nothing drawn"
    // demands that no run is reported.
    const char* what;
    double now;
    // Paints onto the canvas left by the steps before it, so a block stays until a later step
    // paints it over.
    std::function<void (Picture&)> draw;
};
} // namespace

// A frame made from the last one is, pixel for pixel, the frame the whole composite makes (glow
// rebuilt on the same frames, every pixel blended), and the rows it reports are all rows that
// changed, and only those for a canvas and glow that stayed. The whole composite itself is held
// to the numpy reference in CrtCompositeTests.
TEST (CrtFrameChanges, MatchTheWholeCompositeAndTellTheRowsThatChanged)
{
    // now 2.0 and 2.0001 give the same flicker (253); 2.05 another one.
    const std::vector<Step> steps {
        { "first frame", 2.0, [] (Picture&) {} },
        { "nothing drawn", 2.0001, [] (Picture&) {} },
        { "nothing drawn, glow due", 2.0001, [] (Picture&) {} },
        { "one pixel on a row the glow samples", 2.0001, [] (Picture& p) { p.fill (100, 0, 1, 1, 0xffffe000u); } },
        { "the same again, glow due", 2.0001, [] (Picture&) {} },
        { "one pixel between the glow's samples", 2.0001, [] (Picture& p) { p.fill (p.w - 1, p.h - 1, 1, 1, 0xffff0000u); } },
        { "a block, glow due", 2.0001, [] (Picture& p) { p.fill (p.w / 3, p.h / 2, p.w / 5, p.h / 7, 0xff40c0ffu); } },
        { "the block gone, glow not due", 2.0001, [] (Picture& p) { p.fill (p.w / 3, p.h / 2, p.w / 5, p.h / 7, 0xff00002au); } },
        { "another flicker", 2.05, [] (Picture&) {} },
        { "everything new", 2.05, [] (Picture& p) { p.fill (0, 0, p.w, p.h, 0xff808080u); } },
    };

    for (int density : { 1, 2, 3 })
        for (int level : { 0, 1, 2 })
        {
            // The four pictures start out equal; frame is never reset between steps, because
            // compositeChanges builds on what it left there.
            Picture canvas (density), frame (density), expected (density), before (density);
            Glow made, whole;
            auto madeGlow = made.state(), wholeGlow = whole.state();
            FrameMemory memory;
            for (const auto& step : steps)
            {
                SCOPED_TRACE (juce::String ("density ") + juce::String (density) + " level " + juce::String (level)
                              + ": " + step.what);
                // Taken before compositeChanges writes into frame; afterwards the old rows would
                // be gone and no change could be found.
                before = frame;
                step.draw (canvas);
                auto runs = compositeChanges (canvas.rows(), density, level, step.now, madeGlow, memory, frame.rows());

                // From level 2 on the expected frame is the bare canvas, with neither glow nor
                // blending.
                if (level >= 2)
                    copyRows (canvas.rows(), expected.rows());
                else
                {
                    // The reference follows the same schedule instead of rebuilding on every step:
                    // a glow made on another frame would see another canvas and give other bytes.
                    if (glowDue (wholeGlow, level, canvas.w, canvas.h))
                        buildGlow (canvas.rows(), density, level, whole.grid, whole.scratch, whole.pixels);
                    FrameBlender (blendParams (level, step.now)).run (canvas.rows(), whole.pixels.data(), expected.rows());
                    // Compared before the frame, so that a wrong glow is reported as such and not
                    // as wrong pixels.
                    ASSERT_EQ (made.pixels, whole.pixels) << "glow bytes";
                }
                ASSERT_EQ (frame.px, expected.px) << "frame pixels";

                // Runs are half-open, y1 included and y2 not, and are spread back into one flag
                // per row.
                RowFlags told ((size_t) canvas.h, 0);
                for (auto run : runs)
                {
                    ASSERT_LT (run.y1, run.y2);
                    for (int y = run.y1; y < run.y2; ++y)
                        told[(size_t) y] = 1;
                }
                // Checked in one direction: a changed row must have been told, while a told row
                // whose pixels came out the same passes.
                auto changed = differingRows (before, frame);
                for (int y = 0; y < canvas.h; ++y)
                    ASSERT_TRUE (told[(size_t) y] != 0 || changed[(size_t) y] == 0) << "row " << y << " changed untold";
                if (juce::String (step.what).startsWith ("nothing drawn"))
                {
                    EXPECT_TRUE (runs.empty()) << runs.size() << " runs told for an unchanged frame";
                }
            }
        }
}

// A run that reaches the last row must be closed at the end of the list: { 0, 0, 1 } gives 2..3.
TEST (CrtFrameChanges, MarkedRuns)
{
    struct Case
    {
        RowFlags rows;
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases {
        { {}, {} },
        { { 0, 0, 0 }, {} },
        { { 1, 1, 1 }, { { 0, 3 } } },
        { { 1, 0, 1, 1, 0 }, { { 0, 1 }, { 2, 4 } } },
        { { 0, 0, 1 }, { { 2, 3 } } },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<int, int>> got;
        for (auto r : markedRuns (c.rows))
            got.emplace_back (r.y1, r.y2);
        EXPECT_EQ (got, c.runs);
    }
}

// The window shows a frame again only where it changed: whole rows of the component, a little
// past the scaled rows, none at all when nothing changed.
TEST (CrtRepaint, AreasOfAFrame)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    struct Case
    {
        const char* what;
        RepaintInput in;
        Areas areas;
    };
    // The window is always 960 x 600, so frameHeight alone sets the scale: 400 rows give 1.5
    // window rows each, 600 give one.
    auto input = [] (std::vector<RowSpan> rows, int frameHeight)
    {
        RepaintInput in;
        in.frameRows = std::move (rows);
        in.frameHeight = frameHeight;
        in.width = 960;
        in.height = 600;
        return in;
    };
    auto whole = input ({}, 600);
    whole.whole = true;
    // Both places overlap and come back as one area: 100..172 and 103..175 join to 100..175,
    // widened by 2 to 98..177, which is 79 high.
    auto band = input ({}, 600);
    band.bandBefore = RowSpan { 100, 172 };
    band.bandNow = RowSpan { 103, 175 };
    auto bandLeaves = input ({}, 600);
    bandLeaves.bandBefore = RowSpan { 590, 662 };
    // The egg's spans are frame rows and scale with them: 200..262 becomes 300..393, then
    // 298..395, so y 298 and height 97.
    auto egg = input ({ { 0, 1 } }, 400);
    egg.eggBefore = RowSpan { 200, 260 };
    egg.eggNow = RowSpan { 202, 262 };

    // Areas are x, y, width and height, while the inputs are half-open spans. Unscaled, 10..20
    // widens to 8..22; 22..30 widens to 20..32, overlaps it, and the two become 8..32.
    const std::vector<Case> cases {
        { "nothing changed", input ({}, 600), {} },
        { "a new size or level", whole, { { 0, 0, 960, 600 } } },
        // Density 2 in a 600-row window: frame rows 10..20 are window rows 15..30, widened by 2.
        { "rows scaled", input ({ { 10, 20 } }, 400), { { 0, 13, 960, 19 } } },
        { "unscaled, two apart", input ({ { 10, 20 }, { 100, 101 } }, 600), { { 0, 8, 960, 14 }, { 0, 98, 960, 5 } } },
        { "close runs made one", input ({ { 10, 20 }, { 22, 30 } }, 600), { { 0, 8, 960, 24 } } },
        { "clipped at both ends", input ({ { 0, 2 }, { 598, 600 } }, 600), { { 0, 0, 960, 4 }, { 0, 596, 960, 4 } } },
        { "the band where it was and is", band, { { 0, 98, 960, 79 } } },
        { "the band leaving the window", bandLeaves, { { 0, 588, 960, 12 } } },
        { "the 3D egg where it was and is", egg, { { 0, 0, 960, 4 }, { 0, 298, 960, 97 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (repaintAreas (c.in), c.areas);
    }

    auto empty = input ({ { 0, 600 } }, 600);
    empty.width = 0;
    EXPECT_TRUE (repaintAreas (empty).empty()) << "no component, nothing to repaint";
}

// The top is rounded down and the bottom up: 10.25 + 72 = 82.25 gives 83. Nothing is clipped here,
// so a band above the window keeps its negative end.
TEST (CrtRepaint, BandRowsReachPastItsEdges)
{
    EXPECT_EQ (bandRows (10.25f, 72.0f).y1, 10);
    EXPECT_EQ (bandRows (10.25f, 72.0f).y2, 83);
    EXPECT_EQ (bandRows (-120.0f, 72.0f).y2, -48);
}

// The 3D egg's coloured image is made again only when something it is made from changed.
TEST (CrtFrameChanges, EggImageMadeAgainOnlyForNewInputs)
{
    std::vector<std::uint8_t> mask (6 * 4, 1), rgba (5 * 3 * 4, 200);
    Merge3D m { rgba.data(), 5, 3, 10, 20, 6, 4, mask.data() };
    struct Case
    {
        const char* what;
        // Gets every input of due by reference, so that a case can change a single one.
        std::function<void (Merge3D&, std::vector<std::uint8_t>&, int&, int&, int&, bool&)> change;
        bool due;
    };
    const std::vector<Case> cases {
        { "the same", [] (auto&, auto&, int&, int&, int&, bool&) {}, false },
        { "a new rendered frame", [] (auto&, auto&, int& number, int&, int&, bool&) { ++number; }, true },
        { "another level", [] (auto&, auto&, int&, int& level, int&, bool&) { level = 0; }, true },
        { "another flicker", [] (auto&, auto&, int&, int&, int& flicker, bool&) { flicker = 253; }, true },
        { "glow moved under it", [] (auto&, auto&, int&, int&, int&, bool& moved) { moved = true; }, true },
        { "moved", [] (Merge3D& x, auto&, int&, int&, int&, bool&) { x.placeX += 1; }, true },
        { "another frame size", [] (Merge3D& x, auto&, int&, int&, int&, bool&) { x.frameH = 2; }, true },
        { "a mask cell cleared", [] (auto&, std::vector<std::uint8_t>& cells, int&, int&, int&, bool&) { cells[7] = 0; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Merge3DMemory memory;
        int number = 4, level = 1, flicker = 256;
        bool moved = false;
        auto cells = mask;
        auto input = m;
        // The pointer stays the same while a case clears a cell behind it, so due has to notice
        // the contents, not the address. The copy keeps the change out of the following cases.
        input.mask = cells.data();
        // This call also stores the inputs that the next one is compared with.
        ASSERT_TRUE (memory.due (input, number, level, flicker, moved)) << "the first image is made";
        c.change (input, cells, number, level, flicker, moved);
        EXPECT_EQ (memory.due (input, number, level, flicker, moved), c.due);
        // The glow's movement belongs to one frame; left true, it would be a reason to make the
        // image again.
        moved = false;
        EXPECT_FALSE (memory.due (input, number, level, flicker, moved)) << "remembered";
    }
}

// The end row is excluded, so 0..2 misses the mark on row 2. Ranges beyond the list are cut to it:
// -5..3 reads rows 0 to 2.
TEST (CrtFrameChanges, AnyMarkedWithinClippedRows)
{
    const RowFlags rows { 0, 0, 1, 0 };
    EXPECT_TRUE (anyMarked (rows, 2, 3));
    EXPECT_TRUE (anyMarked (rows, -5, 3));
    EXPECT_FALSE (anyMarked (rows, 0, 2));
    EXPECT_FALSE (anyMarked (rows, 3, 99));
}
