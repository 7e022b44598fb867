#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "mascot/Egg3DBlit.h"

namespace egg = vd::egg3d;

namespace
{
constexpr std::uint32_t bg = 0xff102030u;

/** A canvas of w x h premultiplied words, all `bg`. */
struct TestCanvas
{
    int w, h;
    std::vector<std::uint32_t> words;
    TestCanvas (int width, int height) : w (width), h (height), words ((size_t) (width * height), bg) {}
    egg::Pixels pixels() { return { reinterpret_cast<std::uint8_t*> (words.data()), w * 4, w, h }; }
    std::uint32_t at (int x, int y) const { return words[(size_t) (y * w + x)]; }
};

// A 2 x 2 image stored bottom-up: the first stored row is the bottom one.
const std::array<std::uint8_t, 16> twoByTwo {
    200, 100, 50, 255,  10, 20, 30, 100,  // bottom: A (opaque), B (alpha 100: not drawn)
    1, 2, 3, 128,       250, 240, 230, 255 // top: C (alpha exactly 128: drawn), D
};
constexpr std::uint32_t A = 0xffc86432u, C = 0xff010203u, D = 0xfffaf0e6u;
} // namespace

TEST (Egg3DBlit, NearestSourcePixelTopRowFirstWhereOpaqueEnough)
{
    TestCanvas canvas (6, 6);
    egg::blitFrame ({ twoByTwo.data(), 2, 2 }, { 1, 1, 5, 5 }, { 0, 0, 6, 6 }, 1.0f, canvas.pixels());
    const std::uint32_t expected[6][6] = {
        { bg, bg, bg, bg, bg, bg }, { bg, C, C, D, D, bg }, { bg, C, C, D, D, bg },
        { bg, A, A, bg, bg, bg },   { bg, A, A, bg, bg, bg }, { bg, bg, bg, bg, bg, bg },
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (canvas.at (x, y), expected[y][x]) << x << "," << y;
}

TEST (Egg3DBlit, ClipAndCanvasEdgesCutTheImage)
{
    TestCanvas canvas (6, 6);
    // Clip to the left three columns; the rectangle also runs off the top of the canvas.
    egg::blitFrame ({ twoByTwo.data(), 2, 2 }, { 1, -2, 5, 2 }, { 0, 0, 3, 6 }, 1.0f, canvas.pixels());
    // Device rows -2, -1 are the top source row, rows 0, 1 the bottom one.
    EXPECT_EQ (canvas.at (1, 0), A);
    EXPECT_EQ (canvas.at (2, 1), A);
    EXPECT_EQ (canvas.at (3, 0), bg); // B would be skipped anyway; column 3 is clipped
    EXPECT_EQ (canvas.at (1, 2), bg);
    egg::blitFrame ({ twoByTwo.data(), 2, 2 }, { 1, 2, 5, 6 }, { 0, 0, 3, 6 }, 1.0f, canvas.pixels());
    EXPECT_EQ (canvas.at (2, 2), C);
    EXPECT_EQ (canvas.at (3, 2), bg); // D lies outside the clip
}

TEST (Egg3DBlit, NonIntegerScaleAndOpacity)
{
    // 3 columns onto 2: columns (0.5, 1.5) x 3 / 2 = 0.75, 2.25 take sources 0 and 2.
    const std::array<std::uint8_t, 12> row { 200, 100, 50, 255, 9, 9, 9, 255, 250, 240, 230, 255 };
    TestCanvas canvas (2, 1);
    egg::blitFrame ({ row.data(), 3, 1 }, { 0, 0, 2, 1 }, { 0, 0, 2, 1 }, 1.0f, canvas.pixels());
    EXPECT_EQ (canvas.at (0, 0), 0xffc86432u);
    EXPECT_EQ (canvas.at (1, 0), 0xfffaf0e6u);

    // Half opacity on transparent black: alpha round(127.5) = 128, channels (c x 128 + 127) >> 8.
    TestCanvas clear (1, 1);
    clear.words[0] = 0;
    egg::blitFrame ({ row.data(), 1, 1 }, { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, 0.5f, clear.pixels());
    EXPECT_EQ (clear.at (0, 0), 0x80643219u); // 200 -> 100, 100 -> 50, 50 -> 25
}

TEST (Egg3DBlit, MaskRecordsTheRectangleInsideTheClip)
{
    TestCanvas canvas (6, 6);
    canvas.words[0] = 0xff000001u;
    canvas.words[7] = 0xff000002u; // (1, 1)
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> mask;
    // 3 x 3 cells from (-1, -1): only (0..1, 0..1) lie on the canvas; the clip stops at x 1.
    egg::captureMask (canvas.pixels(), { -1, -1, 2, 2 }, { 0, 0, 1, 6 }, colours, mask);
    ASSERT_EQ (colours.size(), (size_t) 9);
    ASSERT_EQ (mask.size(), (size_t) 9);
    const std::uint8_t expectedMask[9] = { 0, 0, 0, 0, 1, 0, 0, 1, 0 };
    const std::uint32_t expectedColours[9] = { 0, 0, 0, 0, 0xff000001u, 0, 0, bg, 0 };
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (mask[i], expectedMask[i]) << i;
        EXPECT_EQ (colours[i], expectedColours[i]) << i;
    }
}
