/*
 * Checks the blending arithmetic by itself, then the canvas that uses it. makeBlend turns a colour
 * and an opacity into a Blend holding a kind, a rounded alpha and an already multiplied source,
 * and applyBlend, applyMix or mixRow puts that on destination words. The canvas tests open a
 * frame, change its offset, clip or opacity, draw, and read device pixels back. That order
 * matters, because beginFrame resets this state and nothing is drawn once endFrame has run.
 * Expected values are exact, so a change of rounding by one step shows up as a failure.
 */
#include "tests/CanvasTestHelpers.h"
#include "ui/pixel/PixelBlend.h"

#include <gtest/gtest.h>

using vdtest::pixel;

namespace
{
// Expected words worked out by hand from: a = alpha / 255 x opacity; alpha' = round(255 a);
// source channel = (channel x alpha' + 127) >> 8; result = source + ((dst x (256 - alpha')) >> 8).
struct BlendCase
{
    const char* what;
    std::uint32_t dst, colour;
    float opacity;
    std::uint32_t expected;
};

const BlendCase blendCases[] = {
    { "white at half opacity over black", 0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF7F7F7F },
    { "half-alpha red over a dark colour", 0xFF204060, 0x80FF0000, 1.0f, 0xFF8F2030 },
    { "blue at a quarter over white", 0xFFFFFFFF, 0xFF0000FF, 0.25f, 0xFFBFBFFF },
    { "onto a transparent pixel", 0x00000000, 0x40FFFFFF, 1.0f, 0x40404040 },
    { "alpha and opacity multiply", 0xFF000000, 0x80FFFFFF, 0.5f, 0xFF404040 },
    { "opaque colour replaces", 0xFF123456, 0xFFABCDEF, 1.0f, 0xFFABCDEF },
    { "nearly opaque goes the fast way", 0xFF123456, 0xFFABCDEF, 0.9995f, 0xFFABCDEF },
    { "alpha 254 still blends", 0xFF000000, 0xFEFFFFFF, 1.0f, 0xFFFDFDFD },
    { "transparent colour leaves it", 0xFF123456, 0x00FFFFFF, 1.0f, 0xFF123456 },
    { "opacity zero leaves it", 0xFF123456, 0xFFFFFFFF, 0.0f, 0xFF123456 },
};
} // namespace

TEST (PixelBlend, HandComputedPixels)
{
    for (const auto& c : blendCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (px::applyBlend (px::makeBlend (c.colour, c.opacity), c.dst), c.expected);
    }
}

TEST (PixelBlend, KindsAndRoundedAlpha)
{
    EXPECT_EQ (px::makeBlend (0xFFFFFFFF, 0.5f).alpha, 128u); // 127.5 rounds up
    EXPECT_EQ (px::makeBlend (0xFFFFFFFF, 0.5f).kind, px::Blend::Kind::mix);
    EXPECT_EQ (px::makeBlend (0xFF102030, 1.0f).kind, px::Blend::Kind::opaque);
    EXPECT_EQ (px::makeBlend (0x7F102030, 1.0f).source, 0x7F081018u); // e.g. (0x30 x 127 + 127) >> 8 = 0x18
    // A negative opacity has to end as "none", just as zero does, and not wrap round to a large
    // unsigned alpha.
    EXPECT_EQ (px::makeBlend (0xFF102030, -1.0f).kind, px::Blend::Kind::none);
}

TEST (PixelBlend, ChannelsSaturate)
{
    // The Blend is filled in by hand because makeBlend would not pair alpha 1 with a full source:
    // it gives channels of (255 + 127) >> 8 = 1. Here (255 x 255) >> 8 = 254 is added to 255, and
    // without the limit the sum would carry into the neighbouring channel.
    px::Blend b;
    b.kind = px::Blend::Kind::mix;
    b.source = 0xFFFFFFFF;
    b.alpha = 1;
    EXPECT_EQ (px::applyMix (b, 0xFFFFFFFF), 0xFFFFFFFFu); // 255 + 254 held at 255
}

// A row mixed at once (four pixels at a time, then the rest one by one) gets, on every channel,
// alpha included, source + ((destination x (256 - alpha)) >> 8) held at 255.
TEST (PixelBlend, RowMixIsTheChannelRuleOnEveryPixel)
{
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    juce::Random random (5);
    for (auto [colour, opacity] : { std::pair { 0x80FF2010u, 1.0f }, { 0xFFFFFFFFu, 0.5f }, { 0x01FFFFFFu, 1.0f },
                                    { 0xFE00FF7Fu, 0.999f }, { 0x40123456u, 0.3f } })
    {
        const auto b = px::makeBlend (colour, opacity);
        // The rule below holds for the mix kind alone, so a colour that came out as opaque or none
        // would make the comparison meaningless.
        ASSERT_EQ (b.kind, px::Blend::Kind::mix);
        // The lengths cover the rest alone (1), one full group (4), a group with three left over
        // (7), and four groups with three left over (19).
        for (std::size_t n : { 1u, 4u, 7u, 19u })
        {
            // The expected words start at zero because each channel is put in with an OR.
            std::vector<std::uint32_t> row (n), expected (n);
            for (auto& p : row)
                p = (std::uint32_t) random.nextInt();
            for (std::size_t i = 0; i < n; ++i)
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const auto src = (b.source >> shift) & 0xFFu, dst = (row[i] >> shift) & 0xFFu;
                    expected[i] |= std::min (255u, src + ((dst * (256u - b.alpha)) >> 8)) << shift;
                }
            px::mixRow (b, row.data(), n);
            EXPECT_EQ (row, expected) << std::hex << colour << " over " << std::dec << n << " pixels";
        }
    }
}

TEST (PixelBlend, NearestPixelHoldsWildValues)
{
    EXPECT_EQ (px::nearestPixel (2.49f), 2);
    // Halves go up towards positive infinity, as in floor(v + 0.5): 2.5 gives 3, but -0.5 gives 0
    // and not -1.
    EXPECT_EQ (px::nearestPixel (2.5f), 3);
    EXPECT_EQ (px::nearestPixel (-0.5f), 0);
    EXPECT_EQ (px::nearestPixel (-0.51f), -1);
    // Converting a float beyond the range of int, or a NaN, is undefined in C++, so such values
    // have to be held at a limit first. A NaN ends at the lower one.
    EXPECT_EQ (px::nearestPixel (1.0e30f), 16777216);
    EXPECT_EQ (px::nearestPixel (-1.0e30f), -16777216);
    EXPECT_EQ (px::nearestPixel (std::nanf ("")), -16777216);
}

namespace
{
// Each edge is rounded by itself, not the size. At density 1, x 10.4 with width 5.2 runs from
// floor(10.9) = 10 to floor(16.1) = 16, six pixels wide.
struct FillCase
{
    int density;
    float offsetX, offsetY, x, y, w, h;
    int x1, y1, x2, y2; // expected device rectangle, end excluded
};

// floor((x + offset) d + 0.5) to floor((x + offset + w) d + 0.5), worked out by hand.
const FillCase fillCases[] = {
    { 1, 0, 0, 10.4f, 20.6f, 5.2f, 3.0f, 10, 21, 16, 24 },
    { 2, 7, 23, 1, 2, 3, 4, 16, 50, 22, 58 },
    { 3, 0, 0, 10.4f, 20.6f, 5.2f, 3.0f, 31, 62, 47, 71 },
    { 4, 0, 0, 0.3f, 0.1f, 0.2f, 0.2f, 1, 0, 2, 1 },
    { 4, -1, 0.5f, 2, 1, 1.5f, 0.25f, 4, 6, 10, 7 },
    { 3, 0, 0, 318, 198, 10, 10, 954, 594, 960, 600 }, // cut at the image's edge
};
} // namespace

TEST (PixelCanvas, FillCoversTheRoundedDeviceRectangle)
{
    constexpr std::uint32_t bg = 0xFF000010, ink = 0xFFFFE000;
    for (const auto& c : fillCases)
    {
        SCOPED_TRACE (testing::Message() << "density " << c.density << " x " << c.x << " y " << c.y);
        px::Canvas canvas;
        vdtest::openFilled (canvas, c.density, bg);
        // Set after the frame is opened, since beginFrame puts the offset back to zero.
        canvas.offsetX = c.offsetX;
        canvas.offsetY = c.offsetY;
        canvas.fill (c.x, c.y, c.w, c.h, ink);
        int inside = 0, wrong = 0;
        // The whole image is scanned, so ink spilt outside the rectangle counts as wrong just like
        // a hole inside it.
        for (int y = 0; y < canvas.image.getHeight(); ++y)
            for (int x = 0; x < canvas.image.getWidth(); ++x)
            {
                const bool in = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                inside += in ? 1 : 0;
                wrong += pixel (canvas, x, y) != (in ? ink : bg) ? 1 : 0;
            }
        // Guards against a table row whose rectangle misses the image, which would pass with
        // nothing drawn.
        EXPECT_GT (inside, 0);
        EXPECT_EQ (wrong, 0);
    }
}

TEST (PixelCanvas, EmptyOrNegativeFillsDrawNothing)
{
    constexpr std::uint32_t bg = 0xFF000010;
    px::Canvas canvas;
    vdtest::openFilled (canvas, 2, bg);
    canvas.fill (10, 10, 0, 5, 0xFFFFFFFF);
    canvas.fill (10, 10, 5, 0, 0xFFFFFFFF);
    canvas.fill (10, 10, -3, 5, 0xFFFFFFFF);
    canvas.fill (10, 10, 5, -1, 0xFFFFFFFF);
    // A NaN compares false with everything, so a check written as w <= 0 would let it through.
    canvas.fill (10, 10, std::nanf (""), 5, 0xFFFFFFFF);
    // fillReal takes two corners instead of a size: the first call has equal x edges, the second
    // has its bottom above its top.
    canvas.fillReal (20, 20, 20, 30, 0xFFFFFFFF);
    canvas.fillReal (20, 30, 30, 20, 0xFFFFFFFF);
    EXPECT_EQ (vdtest::countChanged (canvas, bg), 0);
}

TEST (PixelCanvas, FillIsCutToTheClip)
{
    constexpr std::uint32_t bg = 0xFF000000, ink = 0xFF00FF00;
    px::Canvas canvas;
    vdtest::openFilled (canvas, 2, bg);
    // The clip is in device pixels, unlike the arguments of fill: at density 2 it still lets
    // through exactly 5 x 3 = 15 pixels, with its right and bottom ends excluded.
    canvas.clipX = 10;
    canvas.clipY = 12;
    canvas.clipW = 5;
    canvas.clipH = 3;
    canvas.fill (0, 0, 20, 20, ink); // device 0..40 both ways
    EXPECT_EQ (vdtest::countChanged (canvas, bg), 15);
    EXPECT_EQ (pixel (canvas, 10, 12), ink);
    EXPECT_EQ (pixel (canvas, 14, 14), ink);
    EXPECT_EQ (pixel (canvas, 15, 14), bg);
    EXPECT_EQ (pixel (canvas, 14, 15), bg);
    EXPECT_EQ (pixel (canvas, 9, 12), bg);
}

TEST (PixelCanvas, BlendsAtEveryDensityAndOpacity)
{
    // White over opaque black: alpha' = round(255 x opacity), channel = (255 alpha' + 127) >> 8.
    const std::pair<float, std::uint32_t> cases[] = {
        { 1.0f, 0xFFFFFFFF }, { 0.75f, 0xFFBEBEBE }, { 0.5f, 0xFF7F7F7F }, { 0.25f, 0xFF404040 }, { 0.0f, 0xFF000000 },
    };
    for (int d = 1; d <= 4; ++d)
        for (const auto& [opacity, expected] : cases)
        {
            SCOPED_TRACE (testing::Message() << "density " << d << " opacity " << opacity);
            px::Canvas canvas;
            vdtest::openFilled (canvas, d, 0xFF000000);
            canvas.opacity = opacity;
            canvas.fill (1, 1, 1, 1, 0xFFFFFFFF);
            // The unit square at (1, 1) covers device pixels d to 2d - 1, so these are its first
            // and last corner and then the first pixel beyond it.
            EXPECT_EQ (pixel (canvas, d, d), expected);
            EXPECT_EQ (pixel (canvas, 2 * d - 1, 2 * d - 1), expected);
            EXPECT_EQ (pixel (canvas, 2 * d, 2 * d), 0xFF000000u);
        }
}

TEST (PixelCanvas, NothingIsDrawnOutsideAFrame)
{
    px::Canvas canvas;
    canvas.fill (0, 0, 10, 10, 0xFFFFFFFF); // no image yet
    vdtest::openFilled (canvas, 1, 0xFF000000);
    canvas.endFrame();
    canvas.fill (0, 0, 10, 10, 0xFFFFFFFF);
    canvas.text ("HELLO", 0, 0, 0xFFFFFFFF, 1);
    // Read from the image directly: endFrame clears the bitmap pointer, but the image keeps its
    // pixels.
    EXPECT_EQ (canvas.image.getPixelAt (2, 2).getARGB(), 0xFF000000u);
}

TEST (PixelCanvas, FrameSizesTheImageAndResetsTheState)
{
    px::Canvas canvas;
    EXPECT_EQ (canvas.density, 2);
    EXPECT_TRUE (canvas.image.isNull());
    // The densities go up and down on one canvas, so the image has to be resized both ways.
    for (int d : { 1, 3, 4, 2 })
    {
        canvas.beginFrame (d, false, 1.25f);
        EXPECT_EQ (canvas.image.getWidth(), 320 * d);
        EXPECT_EQ (canvas.image.getHeight(), 200 * d);
        EXPECT_EQ (canvas.clipW, 320 * d);
        EXPECT_EQ (canvas.clipH, 200 * d);
        EXPECT_NE (canvas.bitmap, nullptr);
        canvas.offsetX = 5;
        canvas.opacity = 0.3f;
        canvas.clipX = 7;
        canvas.endFrame();
        EXPECT_EQ (canvas.bitmap, nullptr);
        // The same density again, so the reset must come from beginning a frame and not from a
        // change of image size.
        canvas.beginFrame (d, false, 1.25f);
        EXPECT_EQ (canvas.offsetX, 0.0f);
        EXPECT_EQ (canvas.opacity, 1.0f);
        EXPECT_EQ (canvas.clipX, 0);
        canvas.endFrame();
    }
    // A density above the range is held at 4.
    canvas.beginFrame (9, false, 1.25f);
    EXPECT_EQ (canvas.density, 4);
    EXPECT_NE (canvas.typeface, nullptr);
}
