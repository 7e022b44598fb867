#include <gtest/gtest.h>

#include "tests/ChromeTestHelpers.h"
#include "tests/ScopedEnv.h"
#include "ui/pixel/Palette.h"

using namespace vd::palette;

// The help box as the screen draws it, with the bitmap font at text scale 1 (a line holds at most
// 24 characters) so the wrapped line counts below are worked out by hand.

namespace
{
struct BoxRect
{
    float x, y, h;
};

/** Whether the box's title bar (P[14], 102 x 10 one unit inside the box) is drawn: its right end,
    where no title text reaches. */
bool titleBarAt (vdtest::ChromeScreen& s, const BoxRect& b)
{
    return s.at (b.x + 100.25f, b.y + 1.25f) == P[14] && s.at (b.x + 100.25f, b.y + 10.75f) == P[14]
           && s.at (b.x + 100.25f, b.y + 11.25f) != P[14];
}

/** Rests the mouse on a logical point for two seconds and draws a frame. */
void restOn (vdtest::ChromeScreen& s, float x, float y)
{
    s.screen.mouseMove (s.event (x, y));
    s.screen.hoverSince -= 2.0;
    s.screen.renderNow();
}

// Boxes for the Part's controls, from their anchors: (x + w + 2 or x - 106, min (y, 194 - h)).
// LOAD: 4 description lines, no hint: 7 x 4 + 15 + 2 = 45.
const BoxRect kLoadBox { 43, 149, 45 };
// DRAG: 5 description lines and 2 hint lines ("DRAG IT ONTO A MIDI" / "TRACK."): 49 + 17 + 2 = 68,
// on the left since 311 + 104 passes 314.
const BoxRect kDragBox { 173, 126, 68 };
// TRANSCRIBE: 3 lines ("TRANSCRIBE THE SAMPLE" / "WITH MUSCRIPTOR (RUNS ON" / "THIS COMPUTER)."): 38.
const BoxRect kTranscribeBox { 175, 156, 38 };
} // namespace

TEST (HelpBox, RestingOnAControlShowsItsBox)
{
    vdtest::ChromeScreen s ("1");
    s.screen.setUiInt ("help", 1);

    // Not yet rested a second: nothing.
    s.screen.mouseMove (s.event (20, 170));
    s.screen.renderNow();
    EXPECT_FALSE (titleBarAt (s, kLoadBox));

    restOn (s, 20, 170);
    ASSERT_TRUE (titleBarAt (s, kLoadBox));
    // Shadow, then the 'k' box: black shows only in the half unit past the box's own shadow.
    EXPECT_EQ (s.at (kLoadBox.x + 105.25f, kLoadBox.y + 20), 0xff000000u);
    EXPECT_EQ (s.at (kLoadBox.x + 50, kLoadBox.y + 12.5f), P[10]) << "face between the bar and the first line";
    // Four description lines in P[13], nothing below them, and no hint block.
    for (int k = 0; k < 4; ++k)
        EXPECT_GT (s.count (kLoadBox.x + 4, kLoadBox.y + 14 + 7.0f * (float) k, 96, 5, P[13]), 0) << "line " << k;
    EXPECT_EQ (s.count (kLoadBox.x + 4, kLoadBox.y + 14 + 28, 96, 2, P[13]), 0);
    EXPECT_EQ (s.count (kLoadBox.x, kLoadBox.y, 104, kLoadBox.h, P[15]), 0);

    // Moving inside the same area keeps it; a press hides it; leaving the screen hides it.
    s.screen.mouseMove (s.event (25, 172));
    s.screen.renderNow();
    EXPECT_TRUE (titleBarAt (s, kLoadBox));
    s.screen.pressed = 1;
    s.screen.renderNow();
    EXPECT_FALSE (titleBarAt (s, kLoadBox));
    s.screen.pressed = 0;
    s.screen.mouseExit (s.event (25, 172));
    s.screen.renderNow();
    EXPECT_FALSE (titleBarAt (s, kLoadBox));
}

TEST (HelpBox, ControlNearTheRightEdgeGetsItsBoxOnTheLeftWithItsHint)
{
    vdtest::ChromeScreen s ("1");
    s.screen.setUiInt ("help", 1);
    restOn (s, 290, 170);
    ASSERT_EQ (s.screen.hovered, 8);
    ASSERT_TRUE (titleBarAt (s, kDragBox));
    // The hint's two lines in P[15], 2 units below the fifth description line.
    EXPECT_GT (s.count (kDragBox.x + 4, 177, 96, 5, P[15]), 0);
    EXPECT_GT (s.count (kDragBox.x + 4, 184, 96, 5, P[15]), 0);
    EXPECT_EQ (s.count (kDragBox.x + 4, 175, 96, 2, P[15]), 0) << "the gap above the hint";
}

TEST (HelpBox, NoBoxWithoutHelpOrOverEmptySpaceOrTheHelpButton)
{
    vdtest::ChromeScreen s ("1");
    restOn (s, 20, 170);
    EXPECT_FALSE (titleBarAt (s, kLoadBox)) << "help mode off";

    s.screen.setUiInt ("help", 1);
    s.screen.renderNow();
    float helpX = 0;
    for (const auto& h : s.screen.hits)
        if (h.type == 17)
            helpX = h.x;
    ASSERT_GT (helpX, 0.0f);
    restOn (s, helpX + 6, 13);
    ASSERT_EQ (s.screen.hovered, 17);
    // A box for the help button would start left of it at the header's height.
    EXPECT_FALSE (titleBarAt (s, { helpX - 106, 7, 0 }));
    restOn (s, 1, 100);  // the bezel: no hit
    EXPECT_EQ (s.screen.hovered, 0);
    EXPECT_FALSE (titleBarAt (s, { 3, 100, 0 }));
}

TEST (HelpBox, SettingsTitleAndPanel)
{
    vdtest::ChromeScreen s ("1");
    s.screen.setUiInt ("help", 1);
    EXPECT_EQ (s.screen.helpName (9), "SETTINGS");
    s.screen.settingsOpen = true;
    EXPECT_EQ (s.screen.helpName (9), "BACK");
    s.screen.renderNow();
    // The settings panel's background between rows is not explained.
    restOn (s, 179, 30);
    ASSERT_EQ (s.screen.hovered, 16);
    EXPECT_FALSE (titleBarAt (s, { 179 - 106.0f, 24, 0 }));
}

TEST (HelpBox, TranscribeDescriptionFollowsTheJob)
{
    vdtest::ChromeScreen s;
    EXPECT_EQ (s.screen.tipFor (4), "Transcribe the sample with MuScriptor (runs on this computer).");
    s.p.transcribing = true;
    EXPECT_EQ (s.screen.tipFor (4), "Click to cancel.");
    s.p.transcribing = false;
    // No engine in the sandbox's support folder.
    EXPECT_EQ (s.screen.tipFor (14),
               "The AI engine (MuScriptor) runs on this computer. Click to install it, or to see how far it is.");
}

TEST (HelpBox, ForcedHelpShowsTheTranscribeBox)
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv font ("VD_FONT", "px");
    vdtest::ScopedEnv text ("VD_TEXT", "1");
    vdtest::ScopedEnv force ("VD_CRT_FORCE", "help");
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.setUiInt ("pixels", 2);
    screen.renderNow();
    EXPECT_EQ (screen.uiInt ("help", 0), 1);
    EXPECT_EQ (screen.hovered, 4);
    const int d = screen.canvas.density;
    auto at = [&] (float x, float y)
    { return screen.canvas.image.getPixelAt ((int) (x * (float) d), (int) (y * (float) d)).getARGB(); };
    EXPECT_EQ (at (kTranscribeBox.x + 100.25f, kTranscribeBox.y + 1.25f), P[14]);
    EXPECT_EQ (at (kTranscribeBox.x + 100.25f, kTranscribeBox.y + 10.75f), P[14]);
}
