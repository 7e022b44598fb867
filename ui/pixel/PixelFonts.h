#pragma once

#include <cstdint>

// The screen's two bitmap fonts. Both are plain tables so that drawing and tests read the same bits.

/** The 8 x 8 font used from pixel density 2 up. One byte per row from the top, bit 7 = leftmost
    column; glyphs use rows 0 to 6 and columns 0 to 6, so neighbours stay one dot apart. */
namespace pxfont
{
constexpr int firstAscii = 32;  // space
constexpr int numAscii = 95;    // 32 .. 126

/** Code points 32 to 126. The lower-case slots hold the capitals: every text is drawn in capitals. */
extern const std::uint8_t ascii[numAscii][8];

extern const std::uint8_t dot[8];    // U+00B7 middle dot
extern const std::uint8_t times[8];  // U+00D7 multiplication sign
extern const std::uint8_t up[8];     // U+2191 up arrow
extern const std::uint8_t arrow[8];  // U+2192 right arrow
extern const std::uint8_t square[8]; // U+25A0 black square
extern const std::uint8_t right[8];  // U+25B6 right-pointing triangle
extern const std::uint8_t down[8];   // U+25BC down-pointing triangle
extern const std::uint8_t left[8];   // U+25C0 left-pointing triangle
extern const std::uint8_t check[8];  // U+2713 check mark

/** The 8 rows of a code point after a to z became A to Z, or nullptr when the font has no glyph. */
const std::uint8_t* glyph (std::uint32_t codePoint) noexcept;
} // namespace pxfont

/** The 3 x 5 font used at pixel density 1. One byte per row from the top: bit 2 = left column,
    bit 1 = middle, bit 0 = right. */
namespace px::small35
{
extern const std::uint8_t A[26][5]; // letters A to Z
extern const std::uint8_t D[10][5]; // digits 0 to 9

/** A punctuation mark or symbol, found by its code point. */
struct Sym
{
    std::uint32_t code;
    std::uint8_t rows[5];
};

constexpr int numSym = 26;
extern const Sym sym[numSym];

/** The 5 rows of a code point after a to z became A to Z, or nullptr when the font has no glyph. */
const std::uint8_t* glyph (std::uint32_t codePoint) noexcept;
} // namespace px::small35
