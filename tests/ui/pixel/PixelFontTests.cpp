/*
 * Checks the glyph tables of the two bitmap fonts, the 8 x 8 one in pxfont and the 3 x 5 one in
 * px::small35, and the lookups from code point to rows. Some tests compare row contents and others
 * compare pointers, which shows that a lookup hands out the table's own rows. The rest keep rules
 * that drawing relies on: blank gaps, distinct shapes, and a glyph for each character of the
 * listed screen texts.
 */
#include "ui/pixel/PixelFonts.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace
{
// Copying the rows compares their contents, where comparing the pointers would only compare
// addresses. The pointer must not be null and must lead to at least eight bytes.
std::vector<int> rows8 (const std::uint8_t* g) { return std::vector<int> (g, g + 8); }
std::vector<int> rows5 (const std::uint8_t* g) { return std::vector<int> (g, g + 5); }

// The screen's texts, as they appear on it (the bitmap fonts draw them in capitals).
const char* const screenTexts[] = {
    "ENGINE READY - LOAD A SAMPLE",
    "DONE  12 NOTES",
    "CANNOT WRITE TEMP FILE",
    "NO ENGINE: CLICK TO INSTALL",
    "DROP IT!",
    "MIAM?",
    "HNNNNNG!!",
    "VERSION 1.2.2",
    "120.0 BPM",
    "+12",
    "-3 DB",
    "100 %",
    "1/16T",
    "(5.5 GB, NO ACCOUNT)",
    "THE EGG'S LOOK",
    "X1 = BIG PIXELS, X4 = FINE",
    "OFF · ECO",
    "MIDI → DAW ✓",
    "? BPM ▶",
    "◀ BACK",
    "SETTINGS > MIDI FILES",
    "HF_HOME",
    "A|B",
    "<>",
};

// Decodes UTF-8 by hand. The lead byte tells how many bytes follow, and each of those adds six
// bits: E2 86 92 starts as 2, becomes 0x86, then 0x2192. The text must be well formed and end in a
// zero byte, as the following bytes are not checked.
std::vector<std::uint32_t> codePoints (const char* utf8)
{
    std::vector<std::uint32_t> out;
    // Read as unsigned, because a plain char may be negative from 0x80 up and would fail the lead
    // byte comparisons.
    const auto* s = reinterpret_cast<const unsigned char*> (utf8);
    while (*s)
    {
        std::uint32_t c = *s++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        while (more-- > 0)
            c = (c << 6) | (*s++ & 0x3Fu);
        out.push_back (c);
    }
    return out;
}
} // namespace

TEST (PixelFonts, GivenRowsOfTheEightByEightFont)
{
    // One byte is one row, with the highest bit at the left: 0x38 is ..###... and forms the top of
    // the A.
    EXPECT_EQ (rows8 (pxfont::glyph ('A')), (std::vector<int> { 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00 }));
    EXPECT_EQ (rows8 (pxfont::glyph ('0')), (std::vector<int> { 0x38, 0x4C, 0xC6, 0xC6, 0xC6, 0x64, 0x38, 0x00 }));
    EXPECT_EQ (rows8 (pxfont::down), (std::vector<int> { 0x00, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00, 0x00 }));
    EXPECT_EQ (pxfont::glyph (0x25BC), pxfont::down);
    // The table starts at the space, code 32, so 'A' (65) is entry 33.
    EXPECT_EQ (pxfont::glyph ('A'), pxfont::ascii['A' - 32]);
}

TEST (PixelFonts, GivenRowsOfTheThreeByFiveFont)
{
    // Here the lowest three bits hold the row, bit 2 at the left: 0x02 is .#. and 0x05 is #.#.
    EXPECT_EQ (rows5 (px::small35::A[0]), (std::vector<int> { 0x02, 0x05, 0x07, 0x05, 0x05 }));
    EXPECT_EQ (rows5 (px::small35::A['E' - 'A']), (std::vector<int> { 0x07, 0x04, 0x06, 0x04, 0x07 }));
    EXPECT_EQ (rows5 (px::small35::D[0]), (std::vector<int> { 0x07, 0x05, 0x05, 0x05, 0x07 }));
    EXPECT_EQ (rows5 (px::small35::glyph ('?')), (std::vector<int> { 0x06, 0x01, 0x02, 0x00, 0x02 }));
}

TEST (PixelFonts, SpecialGlyphsSitAtTheirCodePoints)
{
    const std::pair<std::uint32_t, const std::uint8_t*> specials[] = {
        { 0x00B7, pxfont::dot },    { 0x00D7, pxfont::times }, { 0x2191, pxfont::up },
        { 0x2192, pxfont::arrow },  { 0x25A0, pxfont::square }, { 0x25B6, pxfont::right },
        { 0x25BC, pxfont::down },   { 0x25C0, pxfont::left },  { 0x2713, pxfont::check },
    };
    for (const auto& [code, glyph] : specials)
        EXPECT_EQ (pxfont::glyph (code), glyph) << std::hex << code;
    EXPECT_EQ (pxfont::glyph (0x2026), nullptr);
    // 31 and 127 lie just outside the printable ASCII range, where a missing bounds check would
    // index past the table.
    EXPECT_EQ (pxfont::glyph (127), nullptr);
    EXPECT_EQ (pxfont::glyph (31), nullptr);
}

TEST (PixelFonts, SymbolTableOfTheSmallFontIsInItsOrder)
{
    const std::uint32_t order[] = { '.',    ':',    '%',    '/',    '-',    '+',    '!',    '?',    '<',
                                    '>',    '|',    '_',    '(',    ')',    '\'',   ',',    '=',    0x25B6,
                                    0x25C0, 0x25BC, 0x2191, 0x00B7, 0x25A0, 0x00D7, 0x2192, 0x2713 };
    static_assert (sizeof (px::small35::Sym) == 12, "a code point and five rows, padded to 12 bytes");
    // Has to stop the test on failure, since the loop indexes order by numSym.
    ASSERT_EQ (std::size (order), (size_t) px::small35::numSym);
    for (int i = 0; i < px::small35::numSym; ++i)
    {
        EXPECT_EQ (px::small35::sym[i].code, order[i]) << i;
        EXPECT_EQ (px::small35::glyph (order[i]), px::small35::sym[i].rows) << i;
    }
    EXPECT_EQ (px::small35::glyph ('*'), nullptr);
    // The small font has no glyph for a space and gives null, whereas the 8 x 8 font has a blank
    // one, so callers must handle null.
    EXPECT_EQ (px::small35::glyph (' '), nullptr);
}

TEST (PixelFonts, LowerCaseReadsAsCapitals)
{
    for (std::uint32_t c = 'a'; c <= 'z'; ++c)
    {
        EXPECT_EQ (rows8 (pxfont::glyph (c)), rows8 (pxfont::glyph (c - 32))) << (char) c;
        // The 8 x 8 table has separate entries for the small letters: 'a' is entry 65 and must
        // repeat entry 33. The small font has no such copies, so there the pointers themselves
        // must match.
        EXPECT_EQ (rows8 (pxfont::ascii[c - 32]), rows8 (pxfont::ascii[c - 64])) << (char) c;
        EXPECT_EQ (px::small35::glyph (c), px::small35::glyph (c - 32)) << (char) c;
    }
}

TEST (PixelFonts, EveryCharacterOfTheScreenTextsHasAGlyph)
{
    for (const auto* text : screenTexts)
        for (auto c : codePoints (text))
        {
            EXPECT_NE (pxfont::glyph (c), nullptr) << text << " U+" << std::hex << c;
            if (c != ' ')
            {
                EXPECT_NE (px::small35::glyph (c), nullptr) << text << " U+" << std::hex << c;
            }
        }
}

TEST (PixelFonts, GlyphsStayInsideTheirCellsAndDifferFromEachOther)
{
    std::vector<const std::uint8_t*> glyphs;
    // Small letters are left out because they repeat the capitals and would fail the test for
    // distinct shapes.
    for (int c = 33; c < 127; ++c)
        if (c < 'a' || c > 'z')
            glyphs.push_back (pxfont::ascii[c - 32]);
    for (auto* g : { pxfont::dot, pxfont::times, pxfont::up, pxfont::arrow, pxfont::square, pxfont::right,
                     pxfont::down, pxfont::left, pxfont::check })
        glyphs.push_back (g);

    std::set<std::vector<int>> seen;
    for (auto* g : glyphs)
    {
        int ink = 0;
        for (int r = 0; r < 7; ++r)
        {
            EXPECT_EQ (g[r] & 1, 0) << "the eighth column is the gap to the next glyph";
            ink += g[r];
        }
        EXPECT_EQ (g[7], 0) << "only rows 0 to 6 are drawn";
        EXPECT_GT (ink, 0);
        // insert reports false in second when an equal glyph is already in the set.
        EXPECT_TRUE (seen.insert (rows8 (g)).second) << "two glyphs look the same";
    }
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (pxfont::ascii[0][r], 0) << "space";

    // Letters, digits and symbols share one set, so a letter O drawn like a zero would also fail.
    std::set<std::vector<int>> small;
    for (const auto& g : px::small35::A)
        EXPECT_TRUE (small.insert (rows5 (g)).second);
    for (const auto& g : px::small35::D)
        EXPECT_TRUE (small.insert (rows5 (g)).second);
    for (const auto& s : px::small35::sym)
    {
        for (auto r : s.rows)
            EXPECT_EQ (r & ~7, 0);
        EXPECT_TRUE (small.insert (rows5 (s.rows)).second) << std::hex << s.code;
    }
}
