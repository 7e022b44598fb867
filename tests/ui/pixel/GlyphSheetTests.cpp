/*
 * Draws one test page of fonts, texts and palettes at four densities and stacks the pages in a
 * single PNG. The test itself checks only that the file can be written and read back at the right
 * size; how the glyphs look is left to people.
 */
#include "tests/TestHelpers.h"
#include "tests/PngFiles.h"
#include "ui/pixel/Palette.h"
#include "ui/pixel/PixelCanvas.h"
#include "ui/pixel/PixelText.h"

#include <gtest/gtest.h>

// Draws every glyph of both bitmap fonts, some of the screen's texts, a line of the typeface and the
// palettes at densities 1 to 4, and writes them as one PNG into the build folder for people to look at.
namespace
{
using namespace vd::palette;

juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }

// Positions are in the 320x200 units of the screen whatever the density, and y runs down the page,
// so a new line pushes the rest lower. The palette is selected first because the colours are read
// from the live P.
void drawSheetPage (px::Canvas& c, int density)
{
    selectLivePalette (0);
    c.beginFrame (density, false, px::defaultTextScale);
    c.fill (0, 0, 320, 200, P[0]);

    c.sans = true;
    c.text ("DENSITY " + juce::String (density), 4, 1, P[14], 1);

    c.sans = false;
    const char* glyphLines[] = {
        " !\"#$%&'()*+,-./0123456789:;<=>?",
        "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
        "`abcdefghijklmnopqrstuvwxyz{|}~ \xc2\xb7\xc3\x97\xe2\x86\x91\xe2\x86\x92\xe2\x96\xa0\xe2\x96\xb6\xe2\x96\xbc"
        "\xe2\x97\x80\xe2\x9c\x93",
        "ENGINE READY - LOAD A SAMPLE   DROP IT!   MIAM?",
        "? BPM \xe2\x96\xb6   \xe2\x97\x80 BACK   MIDI \xe2\x86\x92 DAW \xe2\x9c\x93   15-30 \xc2\xb7 ECO",
        "VERSION 1.2.2  (5.5 GB, NO ACCOUNT)  +12  -3 DB  100 %  1/16T",
    };
    float y = 12;
    for (const auto* line : glyphLines)
    {
        c.text (u8 (line), 4, y, P[13], 1);
        y += 8;
    }
    c.text ("TRANSCRIBE", 4, y, P[14], 2);
    y += 14;

    c.sans = true;
    c.text ("TRANSCRIBE  DRAG ME INTO YOUR DAW  120.0 BPM  DONE  42 NOTES", 4, y, P[13], 1);
    y += 9;
    c.text (u8 ("? BPM \xe2\x96\xb6  \xe2\x97\x80 BACK  MIDI \xe2\x86\x92 DAW \xe2\x9c\x93  \xe2\x86\x91 \xe2\x96\xa0 "
                "\xe2\x96\xbc  OFF \xc2\xb7 ECO  lower case"),
            4, y, P[16], 1);
    y += 11;

    c.sans = false;
    for (const auto& pal : kPal)
    {
        c.text (pal.name, 4, y, P[15], 1);
        for (int s = 0; s < numSlots; ++s)
        {
            // A black 5x6 box lies under each 4x5 swatch and leaves a rim of half a unit, so dark
            // colours keep a visible edge.
            c.fill (50 + (float) s * 5.5f, y - 0.5f, 5, 6, 0xFF000000);
            c.fill (50 + (float) s * 5.5f + 0.5f, y, 4, 5, pal[s]);
        }
        y += 7;
    }
    for (int f = 0; f < 8; ++f)
    {
        c.fill (4 + (float) f * 30, y, 4, 5, FAM[(size_t) f]);
        c.text (FN[(size_t) f], 10 + (float) f * 30, y, P[13], 1);
    }
    c.endFrame();
}
} // namespace

TEST (GlyphSheet, WritesAPngForPeopleToLookAt)
{
    // Wide enough for density 4, 1280 pixels, and as high as all four pages together: 200 * 10 =
    // 2000.
    juce::Image sheet (juce::Image::RGB, 320 * 4, 200 * (1 + 2 + 3 + 4), true);
    {
        // The inner scope ends the drawing context before the image is written.
        juce::Graphics g (sheet);
        int top = 0;
        for (int d = 1; d <= 4; ++d)
        {
            px::Canvas c;
            drawSheetPage (c, d);
            g.drawImageAt (c.image, 0, top);
            // Each page is 200 * d high, so the pages start at 0, 200, 600 and 1200.
            top += 200 * d;
        }
    }
    const auto out = vdtest::artefactFile ("glyph-sheet.png");
    ASSERT_TRUE (vdtest::writePng (sheet, out));
    const auto back = juce::ImageFileFormat::loadFrom (out);
    EXPECT_EQ (back.getWidth(), 1280);
    EXPECT_EQ (back.getHeight(), 2000);
}
