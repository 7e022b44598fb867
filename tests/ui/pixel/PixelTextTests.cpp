/*
 * Checks how text becomes pixels along both paths of the canvas: bitmap glyphs, and a typeface
 * chosen by the sans flag. Bitmap text uses the 3 x 5 font at density 1 and the 8 x 8 font, scaled
 * by the text scale, from density 2 up. Typeface text is split into runs and symbols, each run is
 * measured through a cached layout, and the pieces are then placed with gaps between them. The
 * small functions behind these steps are tested with worked numbers, and whole canvases are
 * compared as pictures or pixel counts.
 */
#include "tests/CanvasTestHelpers.h"
#include "tests/ScopedEnv.h"
#include "ui/pixel/PixelSymbols.h"
#include "ui/pixel/PixelText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using Rows = std::vector<std::string>;
using vdtest::picture;

namespace
{
constexpr std::uint32_t bg = 0xFF000000, ink = 0xFFFFFFFF;

// The size is taken from the first canvas, so both must have been opened at the same density. Two
// blank images are equal too, which is why a test relying on this should also check that some ink
// was drawn.
bool sameImage (const px::Canvas& a, const px::Canvas& b)
{
    for (int y = 0; y < a.image.getHeight(); ++y)
        for (int x = 0; x < a.image.getWidth(); ++x)
            if (vdtest::pixel (a, x, y) != vdtest::pixel (b, x, y))
                return false;
    return true;
}

// Opens a new frame on the canvas and draws white text of size 1 over black. The sans flag picks
// the typeface or the bitmap fonts.
void drawOn (px::Canvas& c, int density, bool sans, const juce::String& s, float textScale = 1.25f, float x = 10,
             float y = 20)
{
    vdtest::openFilled (c, density, bg, sans, textScale);
    c.text (s, x, y, ink, 1);
}
} // namespace

TEST (PixelText, SmallFontAtDensityOne)
{
    px::Canvas c;
    drawOn (c, 1, false, "a?", 1.25f, 10.4f, 19.6f); // origin floor(x + 0.5), floor(y + 0.5) = (10, 20)
    // Glyphs sit four pixels apart, three of ink and one of gap. The text scale of 1.25 has no
    // effect on drawing at density 1.
    EXPECT_EQ (picture (c, 10, 20, 8, 6, ink), (Rows { ".#..##..", //
                                                       "#.#...#.", //
                                                       "###..#..", //
                                                       "#.#.....", //
                                                       "#.#..#..", //
                                                       "........" }));
    // Counted over the whole image, so this also shows that nothing was drawn outside the picture
    // above.
    EXPECT_EQ (vdtest::countChanged (c, bg), 10 + 5);
}

TEST (PixelText, SmallFontScalesBySize)
{
    px::Canvas c;
    vdtest::openFilled (c, 1, bg);
    c.text ("E", 0, 0, ink, 2);
    EXPECT_EQ (picture (c, 0, 0, 6, 10, ink), (Rows { "######", "######", "##....", "##....", "####..", //
                                                      "####..", "##....", "##....", "######", "######" }));
}

TEST (PixelText, EightByEightFontAtDensityTwo)
{
    // m = 1 x 2 x 1.25 / 2 = 1.25 pixels per dot; dot edges floor(k m + 0.5) = 0 1 3 4 5 6 8 9 10;
    // left = floor(10 x 2 + 0.5) = 20, top = floor((10 - 8.75) / 2 + 40 + 0.5) = 41.
    px::Canvas c;
    drawOn (c, 2, false, "A");
    // Dots are one or two pixels wide because each edge is rounded by itself, which leaves neither
    // gaps nor overlaps. The top row 0x38 sets dots 2 to 4, which run from edge 3 to edge 6,
    // giving three pixels.
    EXPECT_EQ (picture (c, 20, 41, 10, 10, ink), (Rows { "...###....", //
                                                         ".###.###..", //
                                                         ".###.###..", //
                                                         "###...###.", //
                                                         "###...###.", //
                                                         "#########.", //
                                                         "###...###.", //
                                                         "###...###.", //
                                                         "###...###.", //
                                                         ".........." }));
    // Ink by glyph row: 3 for the top, 6 x 2 for the second, which is two pixels high, 6 + 6 for
    // the next two, 9 for the bar, then 6 x 2 and 6.
    EXPECT_EQ (vdtest::countChanged (c, bg), 3 + 12 + 12 + 9 + 12 + 6);
}

TEST (PixelText, EightByEightFontAtDensityThreeWithTextScaleOne)
{
    // m = 1.5; dot edges 0 2 3 5 6 8 9 11 12; top = floor((15 - 10.5) / 2 + 0.5) = 2.
    px::Canvas c;
    drawOn (c, 3, false, "0", 1.0f, 0, 0);
    EXPECT_EQ (picture (c, 0, 2, 12, 12, ink), (Rows { "...#####....", //
                                                       "...#####....", //
                                                       "..#...###...", //
                                                       "###.....###.", //
                                                       "###.....###.", //
                                                       "###.....###.", //
                                                       "###.....###.", //
                                                       "###.....###.", //
                                                       "..###...#...", //
                                                       "...#####....", //
                                                       "...#####....", //
                                                       "............" }));
}

TEST (PixelText, GlyphOriginsFollowTheOffsetAndIndex)
{
    // Glyph 3 at density 4, scale 1.25: m = 2.5, left = floor(60 + (2 + 1) 4 + 0.5) = 72;
    // top = floor((20 - 17.5) / 2 + (5 - 2) 4 + 0.5) = floor(13.75) = 13.
    const auto o = px::glyph8Origin (3, 2.5f, 2, 5, 1, -2, 1, 4);
    EXPECT_EQ (o.left, 72);
    EXPECT_EQ (o.top, 13);
    EXPECT_EQ (px::dotEdge (3, 2.5f), 8);
    // Size x density x scale / 2: 2 x 3 x 1.25 / 2 = 3.75.
    EXPECT_FLOAT_EQ (px::glyph8Dot (2, 3, 1.25f), 3.75f);
}

TEST (PixelText, AllFontsDrawCapitals)
{
    for (int d = 1; d <= 4; ++d)
        for (bool sans : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "density " << d << (sans ? " typeface" : " bitmap"));
            px::Canvas lower, upper;
            drawOn (lower, d, sans, "hello, world ok?");
            drawOn (upper, d, sans, "HELLO, WORLD OK?");
            // Without this, two blank canvases would pass the comparison below.
            EXPECT_GT (vdtest::countChanged (upper, bg), 20);
            EXPECT_TRUE (sameImage (lower, upper));
        }
}

TEST (PixelText, CharactersWithoutAGlyphKeepTheirPlace)
{
    for (int d : { 1, 2 })
    {
        px::Canvas withGap, plain;
        // The literal is split because a hex escape takes in every hex digit after it: "\x01B"
        // would be the single character 0x1B.
        drawOn (withGap, d, false, "A\x01" "B"); // U+0001 has no glyph
        drawOn (plain, d, false, "A B");
        EXPECT_TRUE (sameImage (withGap, plain)) << d;
    }
}

TEST (PixelText, BitmapWidthRule)
{
    const struct
    {
        const char* text;
        float scale, expected;
    } cases[] = {
        { "TRANSCRIBE", 1.25f, 48.75f }, // (4 x 10 - 1) x 1.25
        { "A", 1.25f, 3.75f },
        { "A", 1.0f, 3.0f },
        { "\xe2\x96\xb6 PLAY", 1.25f, 28.75f }, // six code points
        { "", 1.25f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The length counts characters, not UTF-8 bytes: the PLAY text has eight bytes but six
        // characters, giving (4 x 6 - 1) x 1.25 = 28.75. The empty text needs its own case, as the
        // formula would give -1.25.
        EXPECT_FLOAT_EQ (px::bitmapTextWidth (juce::String::fromUTF8 (c.text).length(), c.scale), c.expected) << c.text;
        for (int d = 1; d <= 4; ++d)
        {
            px::Canvas canvas;
            canvas.beginFrame (d, false, c.scale);
            // The width is in canvas units and stays the same at each density, even at density 1,
            // where the glyphs are drawn without the scale. The size of 3 passed here does not
            // change it either.
            EXPECT_FLOAT_EQ (canvas.twf (juce::String::fromUTF8 (c.text), 3), c.expected) << c.text << " d " << d;
        }
    }
}

TEST (PixelText, TextSplitsIntoRunsAndSymbols)
{
    // Spaces stay in the runs beside a symbol and are not trimmed, so they still count towards the
    // width.
    const auto pieces = px::splitPieces (juce::String::fromUTF8 ("MIDI \xe2\x86\x92 DAW \xe2\x9c\x93"));
    ASSERT_EQ (pieces.size(), 4u);
    EXPECT_EQ (pieces[0].run, "MIDI ");
    EXPECT_TRUE (pieces[1].symbol);
    EXPECT_EQ (pieces[1].code, (juce::juce_wchar) 0x2192);
    EXPECT_EQ (pieces[2].run, " DAW ");
    EXPECT_EQ (pieces[3].code, (juce::juce_wchar) 0x2713);

    const auto dot = px::splitPieces (juce::String::fromUTF8 ("OFF \xc2\xb7 ECO")); // U+00B7 is text
    ASSERT_EQ (dot.size(), 1u);
    EXPECT_FALSE (dot[0].symbol);
    EXPECT_TRUE (px::splitPieces ({}).empty());
    // Two symbols in a row stay two pieces, with no empty run between them.
    EXPECT_EQ (px::splitPieces (juce::String::fromUTF8 ("\xe2\x96\xb6\xe2\x96\xb6")).size(), 2u);
}

TEST (PixelText, PlacementGaps)
{
    // Short makers for the table: S builds a symbol with an empty run, R a run with code 0.
    const auto S = [] (juce::juce_wchar c) { return px::Piece { true, {}, c }; };
    const auto R = [] (const char* t) { return px::Piece { false, t, 0 }; };
    const struct
    {
        const char* what;
        std::vector<px::Piece> pieces;
        // One width for each piece, in device pixels. Those of symbols are left at 0, because a
        // symbol's advance comes from symbolAdvance.
        std::vector<float> widths;
        int size, density;
        float scale;
        std::vector<float> pens;
        float end;
    } cases[] = {
        // A symbol first: no gap before it; the run after it: a gap of size x d.
        { "symbol then run", { S (0x25B6), R ("A") }, { 0, 10 }, 1, 2, 1.25f, { 0, 12 }, 22 },
        { "run symbol run", { R ("A"), S (0x25B6), R ("B") }, { 7, 0, 5 }, 1, 3, 1.0f, { 0, 10, 25 }, 30 },
        { "density one ignores the scale", { R ("A"), S (0x2192) }, { 6, 0 }, 2, 1, 1.25f, { 0, 8 }, 16 },
        { "two symbols", { S (0x2192), S (0x2713) }, { 0, 0 }, 1, 4, 1.25f, { 0, 24 }, 44 },
        { "one run", { R ("AB") }, { 9.5f }, 1, 2, 1.25f, { 0 }, 9.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Second case, traced: the run ends at 7 and a gap of 1 x 3 puts the symbol at 10. Its
        // advance of 4 x 1 x 3 x 1.0 = 12 and another gap put the next run at 25, and its width of
        // 5 ends the text at 30.
        const auto placed = px::placePieces (c.pieces, c.widths, c.size, c.density, c.scale);
        EXPECT_EQ (placed.pens, c.pens);
        EXPECT_FLOAT_EQ (placed.end, c.end);
    }
    EXPECT_FLOAT_EQ (px::symbolAdvance (1, 1, 1.25f), 4.0f);
    // 4 x size x density x scale = 4 x 2 x 3 x 1.25 = 30. At density 1 the scale is left out, so
    // the line above gives 4 and not 5.
    EXPECT_FLOAT_EQ (px::symbolAdvance (2, 3, 1.25f), 30.0f);
}

TEST (PixelText, TypefaceWidthRule)
{
    for (int d = 1; d <= 4; ++d)
    {
        SCOPED_TRACE (d);
        px::Canvas c;
        c.beginFrame (d, true, 1.25f);
        // A layout is measured in device pixels and twf answers in canvas units, hence the
        // division by the density.
        const float wA = c.layout ("A", 1).width / (float) d;
        const float wb = c.layout ("b c", 1).width / (float) d;
        // The advance of a symbol in units: 4 at density 1, and 4 x 1.25 = 5 above it.
        const float sym = d == 1 ? 4.0f : 5.0f;
        EXPECT_GT (wA, 1.0f);
        EXPECT_FLOAT_EQ (c.twf ("A"), wA);
        EXPECT_FLOAT_EQ (c.twf (juce::String::fromUTF8 ("A\xe2\x96\xb6")), wA + 1 + sym);
        EXPECT_FLOAT_EQ (c.twf (juce::String::fromUTF8 ("\xe2\x96\xb6" "A")), sym + 1 + wA);
        EXPECT_FLOAT_EQ (c.twf (juce::String::fromUTF8 ("A\xe2\x96\xb6" "b c")), wA + 1 + sym + 1 + wb);
        // Drawing turns text into capitals but measuring does not, so a caller who needs the drawn
        // width has to pass capitals.
        EXPECT_FLOAT_EQ (c.twf ("b c"), wb) << "measured as given, without capitals";
        EXPECT_FLOAT_EQ (c.twf ("A", 4), wA) << "the size has no effect";
        EXPECT_NE (c.twf ("b c"), c.twf ("B C"));
    }
}

TEST (PixelText, LayoutCacheKeysAndLimit)
{
    px::Canvas c;
    c.beginFrame (2, true, 1.25f);
    const auto* first = &c.layout ("TEMPO", 1);
    // The same address means the entry came from the cache and was not laid out again.
    EXPECT_EQ (&c.layout ("TEMPO", 1), first);
    EXPECT_NE (&c.layout ("TEMPO", 2), first);
    // The key joins text, size and density with the character U+0001 between them. Without a
    // separator, "A1" at size 2 and "A" at size 12 would run together into the same key.
    EXPECT_EQ (c.cache.count (juce::String ("TEMPO") + juce::String::charToString (1) + "2" +
                              juce::String::charToString (1) + "2"),
               1u);
    EXPECT_NEAR (c.layout ("TEMPO", 2).width, 2 * c.layout ("TEMPO", 1).width, 1.0f);
    c.beginFrame (3, true, 1.25f);
    // A new density does not empty the cache, since the density is part of the key.
    EXPECT_EQ (c.cache.size(), 2u);
    // The first entry is read here after others were added, so the cache must not move its entries
    // when it grows.
    EXPECT_GT (c.layout ("TEMPO", 1).width, first->width) << "a new entry for the new density";

    // From here on the pointer kept in first must not be used, because its entry is gone.
    c.cache.clear();
    for (int i = 0; i < 601; ++i)
        c.layout (juce::String (i), 1);
    EXPECT_EQ (c.cache.size(), 601u);
    c.layout ("0", 1);
    EXPECT_EQ (c.cache.size(), 601u) << "a hit leaves the cache alone";
    // Only a miss that finds more than 600 entries empties the cache. The 601st entry was still
    // added because 600 were there before it; this one finds 601, clears them and is left alone. A
    // reference from an earlier layout call should therefore not be kept across another one.
    c.layout ("NEW", 1);
    EXPECT_EQ (c.cache.size(), 1u) << "past 600 entries the cache starts again";
}

TEST (PixelText, TypefaceTextStaysInTheClipAndHonoursOpacity)
{
    px::Canvas c;
    vdtest::openFilled (c, 3, bg, true);
    c.clipX = 0;
    c.clipY = 0;
    c.clipW = 30;
    c.clipH = 600;
    // At density 3 the text starts at device x 60, beyond the 30 pixel wide clip, so none of it
    // may show.
    c.text ("TRANSCRIBE", 20, 20, ink, 1);
    for (int y = 0; y < c.image.getHeight(); ++y)
        for (int x = 30; x < c.image.getWidth(); ++x)
            ASSERT_EQ (vdtest::pixel (c, x, y), bg);

    px::Canvas faint;
    vdtest::openFilled (faint, 3, bg, true);
    faint.opacity = 0;
    faint.text ("TRANSCRIBE", 20, 20, ink, 1);
    EXPECT_EQ (vdtest::countChanged (faint, bg), 0);
}

TEST (PixelText, OtherSymbolsFallBackToTheBitmapFont)
{
    for (int d = 1; d <= 4; ++d)
    {
        px::Canvas sans, bitmap;
        // The check mark has no path, as SymbolShapes shows with an empty symbolPath, so the
        // typeface mode has to draw the bitmap glyph and match it pixel for pixel.
        drawOn (sans, d, true, juce::String::fromUTF8 ("\xe2\x9c\x93"));
        drawOn (bitmap, d, false, juce::String::fromUTF8 ("\xe2\x9c\x93"));
        EXPECT_GT (vdtest::countChanged (bitmap, bg), 0);
        EXPECT_TRUE (sameImage (sans, bitmap)) << d;
    }
}

TEST (PixelText, SymbolShapes)
{
    const float L = 20, cx = 50, cy = 50;
    const struct
    {
        juce::juce_wchar code;
        juce::Rectangle<float> bounds;
    } cases[] = {
        { 0x2192, { 40, 43, 20, 14 } },       // L long, head 0.7 L wide
        { 0x2191, { 43, 40, 14, 20 } },
        { 0x25A0, { 42, 42, 16, 16 } },       // 0.8 L
        { 0x25B6, { 42.2f, 40, 15.6f, 20 } }, // +-0.39 L, +-0.5 L
        { 0x25C0, { 42.2f, 40, 15.6f, 20 } },
        { 0x25BC, { 40, 43.76f, 20, 15.6f } }, // -0.312 L to +0.468 L
    };
    for (const auto& c : cases)
    {
        // Bounds are compared with a small tolerance because factors such as 0.39 have no exact
        // float value. For 0x25B6 the half width is 0.39 x 20 = 7.8, so x runs from 42.2 to 57.8.
        const auto b = px::symbolPath (c.code, cx, cy, L).getBounds();
        EXPECT_NEAR (b.getX(), c.bounds.getX(), 1e-3) << std::hex << c.code;
        EXPECT_NEAR (b.getY(), c.bounds.getY(), 1e-3) << std::hex << c.code;
        EXPECT_NEAR (b.getWidth(), c.bounds.getWidth(), 1e-3) << std::hex << c.code;
        EXPECT_NEAR (b.getHeight(), c.bounds.getHeight(), 1e-3) << std::hex << c.code;
    }
    // The flat side of a triangle is full height; its tip is not.
    EXPECT_TRUE (px::symbolPath (0x25B6, cx, cy, L).contains (cx - 7, cy - 9));
    // The left and right triangles have the same bounds, so only points near their corners tell
    // which way each one faces.
    EXPECT_FALSE (px::symbolPath (0x25B6, cx, cy, L).contains (cx + 7, cy - 9));
    EXPECT_TRUE (px::symbolPath (0x25C0, cx, cy, L).contains (cx + 7, cy - 9));
    EXPECT_FALSE (px::symbolPath (0x25C0, cx, cy, L).contains (cx - 7, cy - 9));
    EXPECT_TRUE (px::symbolPath (0x2713, cx, cy, L).isEmpty());
}

TEST (PixelText, FontChoiceFromTheEnvironment)
{
    const struct
    {
        const char *font, *text;
        bool sans;
        float scale;
    } cases[] = {
        { "", "", true, 1.25f },       { "plex", "", true, 1.25f },   { "pixel", "", false, 1.25f },
        { "PLEX", "", false, 1.25f },  { "", "1.5", true, 1.5f },     { "pixel", "2", false, 2.0f },
        { "", "abc", true, 1.25f },    { "", "0", true, 1.25f },      { "", "-1", true, 1.25f },
        { "", "1e30", true, 1.25f },    { "", "1e99999999999", true, 1.25f }, { "", "16", true, 16.0f },
        { "", "16.01", true, 1.25f },
    };
    for (const auto& c : cases)
    {
        // Only an empty name or exactly "plex" chooses the typeface here; "PLEX" does not, as case
        // counts. A scale must be above 0 and at most 16. Anything else falls back to 1.25 and is
        // not held at the limit, so 16.01 gives 1.25 while 16 is kept.
        const auto s = px::fontSettingsFrom (c.font, c.text);
        EXPECT_EQ (s.sans, c.sans) << c.font << " / " << c.text;
        EXPECT_FLOAT_EQ (s.textScale, c.scale) << c.font << " / " << c.text;
    }
}

TEST (PixelText, FrameTakesTheFontChoiceFromTheEnvironment)
{
    vdtest::ScopedEnv env;
    px::Canvas c;
    env.set ("VD_FONT", "pixel");
    env.set ("VD_TEXT", "2");
    // With the density alone, beginFrame takes the font and scale from the environment. The other
    // tests pass all three arguments, so their results don't depend on the variables set on the
    // machine.
    c.beginFrame (1);
    EXPECT_FALSE (c.sans);
    EXPECT_FLOAT_EQ (c.textScale, 2.0f);
    env.unset ("VD_FONT");
    env.unset ("VD_TEXT");
    // The variables are read again for each such frame: once they are unset, the defaults return
    // and the earlier choice is not remembered.
    c.beginFrame (3);
    EXPECT_TRUE (c.sans);
    EXPECT_FLOAT_EQ (c.textScale, 1.25f);
}
