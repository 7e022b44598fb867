#include <gtest/gtest.h>

#include "tests/ChromeTestHelpers.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtRoll.h"

using namespace vd::palette;

namespace
{
/** Draws the roll of one piano note (pitch 60, 1.0 to 1.5 s of a 4 s sample, range 59..73) at the
    scene's offset, as the scene does. */
void drawOneNote (vdtest::ChromeScreen& s, float fade, bool playing)
{
    s.loadSample();
    s.p.sampleLength = 4 * 44100;
    s.screen.shaped = { vd::ShapedNote { 60, 1.0, 1.5, 100, 0, "acoustic_piano" } };
    s.screen.rollLo = 59;
    s.screen.rollHi = 73;
    s.p.apvts.getParameter ("play")->setValueNotifyingHost (playing ? 1.0f : 0.0f);
    s.p.playPosition = 9.0;  // wraps to 1 s
    s.screen.canvas.beginFrame (2, false, 1.25f);
    s.screen.canvas.fillReal (0, 0, 640, 400, 0xff000000);
    s.screen.canvas.offsetX = 7;
    s.screen.canvas.offsetY = 23;
    s.screen.drawRoll (fade);
    s.screen.canvas.offsetX = s.screen.canvas.offsetY = 0;
}
} // namespace

TEST (CrtRollDraw, NoteHighlightAndCursorLandOnTheirDevicePixels)
{
    vdtest::ChromeScreen s;
    drawOneNote (s, 1.0f, false);
    EXPECT_EQ (s.screen.canvas.opacity, 1.0f);
    // The note spans x 74..104, y 103..105 of the roll, plus the offset (7, 23).
    EXPECT_EQ (s.at (95.0f, 127.0f), FAM[0]);
    EXPECT_EQ (s.at (110.75f, 127.0f), FAM[0]);  // last device column of the bar
    EXPECT_EQ (s.at (81.25f, 127.0f), vd::roll::highlight (FAM[0]));
    EXPECT_NE (s.at (111.25f, 127.0f), FAM[0]);  // right edge excluded
    // The panel is drawn at 0.85 over black: neither black nor the panel colour itself.
    const auto panel = s.at (200.0f, 80.0f);
    EXPECT_NE (panel, 0xff000000u);
    EXPECT_NE (panel, P[24]);
    s.screen.canvas.endFrame();

    drawOneNote (s, 1.0f, true);
    // The cursor at 1 s (x 74 + 7, one unit wide), 80 % white over the panel.
    auto green = [] (std::uint32_t c) { return (int) ((c >> 8) & 0xff); };
    EXPECT_GT (green (s.at (81.25f, 60.0f)), 200);
    EXPECT_GT (green (s.at (81.75f, 60.0f)), 200);
    EXPECT_EQ (s.at (83.25f, 60.0f), panel);
    s.screen.canvas.endFrame();
}

TEST (CrtRollDraw, AFadeDimsEverythingAndLeavesFullOpacity)
{
    vdtest::ChromeScreen s;
    drawOneNote (s, 0.5f, false);
    EXPECT_EQ (s.screen.canvas.opacity, 1.0f);
    EXPECT_NE (s.at (95.0f, 127.0f), FAM[0]);
    s.screen.canvas.endFrame();
}
