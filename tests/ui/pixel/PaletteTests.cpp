/*
 * Compares the compiled palettes and family colours with text tables in tests/data, then checks
 * palette selection and the transparent slot. The live palette P is global and keeps its last
 * selection, so a test that reads P selects a palette first.
 */
#include "tests/CanvasTestHelpers.h"
#include "tests/TestHelpers.h"
#include "ui/pixel/Palette.h"

#include <gtest/gtest.h>

using namespace vd::palette;

namespace
{
juce::StringArray dataLines (const char* name)
{
    juce::StringArray lines;
    vdtest::sourceDir().getChildFile ("tests/data").getChildFile (name).readLines (lines);
    lines.removeEmptyStrings();
    // Runs backwards because removing a line shifts the later ones down.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("#"))
            lines.remove (i);
    return lines;
}

std::uint32_t hex (const juce::String& s) { return (std::uint32_t) s.trim().getHexValue64(); }
} // namespace

TEST (Palette, EveryColourMatchesTheTable)
{
    const auto lines = dataLines ("palettes.txt");
    ASSERT_EQ (lines.size(), 1 + numSlots);
    juce::StringArray header;
    header.addTokens (lines[0], "|", {});
    header.trim();
    // Drops the empty cells that outer bars produce. A blank cell inside a row would shift its
    // columns, which the size check then catches.
    header.removeEmptyStrings();
    ASSERT_EQ (header.size(), 1 + numPalettes);
    for (int p = 0; p < numPalettes; ++p)
        EXPECT_EQ (juce::String (kPal[(size_t) p].name), header[p + 1]);

    int checked = 0;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        juce::StringArray cells;
        cells.addTokens (lines[slot + 1], "|", {});
        cells.trim();
        cells.removeEmptyStrings();
        ASSERT_EQ (cells.size(), 1 + numPalettes) << lines[slot + 1];
        // Rows must stand in slot order, as the row index is also used as the slot.
        ASSERT_EQ (cells[0].getIntValue(), slot);
        for (int p = 0; p < numPalettes; ++p)
        {
            EXPECT_EQ (kPal[(size_t) p][slot], hex (cells[p + 1])) << kPal[(size_t) p].name << " slot " << slot;
            ++checked;
        }
    }
    EXPECT_EQ (checked, numSlots * numPalettes);
}

TEST (Palette, FamilyColoursLabelsAndCrtNames)
{
    const auto lines = dataLines ("families.txt");
    ASSERT_EQ (lines.size(), 8);
    for (int f = 0; f < 8; ++f)
    {
        juce::StringArray t;
        t.addTokens (lines[f], " ", {});
        ASSERT_EQ (t.size(), 3);
        EXPECT_EQ (FAM[(size_t) f], hex (t[1])) << t[0];
        EXPECT_EQ (juce::String (FN[(size_t) f]), t[2]) << t[0];
    }
    EXPECT_STREQ (kCrt[0], "STRONG");
    EXPECT_STREQ (kCrt[1], "LIGHT");
    EXPECT_STREQ (kCrt[2], "OFF");
}

TEST (Palette, LivePaletteFollowsTheChoiceButFamiliesDoNot)
{
    // A copy, so that a change by any of the selections would show.
    const auto families = FAM;
    selectLivePalette (0);
    EXPECT_STREQ (P.name, "LAB");
    EXPECT_EQ (P[7], 0xFFB01414u);
    selectLivePalette (3);
    EXPECT_STREQ (P.name, "AMBER");
    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_EQ (P[slot], kPal[3][slot]);
    EXPECT_EQ (FAM, families);
    selectLivePalette (9);
    EXPECT_STREQ (P.name, "TOXIC");
    // A negative index falls back to the first palette.
    selectLivePalette (-1);
    EXPECT_STREQ (P.name, "LAB");
}

TEST (Palette, TransparentSlotLeavesTheCanvasUnchanged)
{
    for (const auto& pal : kPal)
    {
        // The whole value is zero, alpha included, so both fills and text in this colour must
        // leave the background as it was.
        EXPECT_EQ (pal[transparentSlot], 0u) << pal.name;
        px::Canvas c;
        vdtest::openFilled (c, 2, pal[0]);
        c.fill (0, 0, 320, 200, pal[transparentSlot]);
        c.text ("TRANSCRIBE", 10, 10, pal[transparentSlot], 1);
        EXPECT_EQ (vdtest::countChanged (c, pal[0]), 0) << pal.name;
    }
}
