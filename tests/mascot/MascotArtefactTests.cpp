#include <gtest/gtest.h>

#include "mascot/Egg2D.h"
#include "tests/ChromeTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/PngFiles.h"

// Renders frames of the mascot's scene into PNG sheets in the build folder (artefacts/mascot-*.png)
// so the staging and the outfits can be looked at, and checks chosen pixels of those frames against
// the egg's geometry worked out by hand: columns from the body's centre c = 7 + nearest(egg x + 25),
// rows from the base line b = 23 + 74 (the panel's origin is (7, 23); these poses neither squat
// nor walk), in logical units of the screen.
namespace
{
using namespace vd::mascot::eggColour;

/** One pixel of the egg: the colour it must have, or (`is` false) one it must not have. */
struct Px
{
    int column, row;
    std::uint32_t colour;
    const char* what;
    bool is = true;
};

void expectPixels (const vdtest::ChromeScreen& s, int c, int b, std::initializer_list<Px> pixels, const juce::String& frame)
{
    for (const auto& p : pixels)
    {
        const auto got = s.at ((float) (c + p.column), (float) (b + p.row));
        if (p.is)
            EXPECT_EQ (got, p.colour) << frame << ": " << p.what << " at " << p.column << "," << p.row;
        else
            EXPECT_NE (got, p.colour) << frame << ": " << p.what << " at " << p.column << "," << p.row;
    }
}

constexpr int baseLine = 23 + 74;
constexpr std::uint32_t gold = 0xffffc83au, pink = 0xffff3a8au, visorFrame = 0xff0a6a8au, visorLight = 0xff3ae8ffu,
                        white3d = 0xfff4f0e8u, star = 0xffffd23au;

/** The shell cap's first and last rows (half-widths 4 and 10 about column 2, rows 2 and 7): the last
    row only where (column + 40) mod 4 >= 2, so its ends at -8 and 12 are left out; the head's row 7
    (half-width 11.1) shows through the gaps in skin light. */
void expectShellCap (const vdtest::ChromeScreen& s, int c, const juce::String& frame)
{
    expectPixels (s, c, baseLine,
                  { { -2, 2, shellOutline, "cap top, left end" }, { 6, 2, shellOutline, "cap top, right end" },
                    { -8, 7, skinLight, "cap's last row, left end left out" },
                    { -7, 7, skinLight, "gap" },
                    { -6, 7, shell, "tooth" },
                    { -5, 7, shell, "tooth" },
                    { -4, 7, skinLight, "gap" },
                    { 10, 7, shellShade, "tooth, shaded side" },
                    { 11, 7, shellShade, "tooth, shaded side" },
                    { 12, 7, shellOutline, "cap's last row, right end left out", false } },
                  frame);
}

/** Each outfit by its own pixels: lenses over columns -11..-4 and 4..11, the 7-pixel bridge on row 19
    between them (-3..3), the CYBER band 15 long (-7..7), the headwear of SKATER and COZY. */
void expectOutfit (const vdtest::ChromeScreen& s, int look, int c, const juce::String& frame)
{
    const auto bridge = [&] (std::uint32_t colour) {
        for (int col = -3; col <= 3; ++col)
            expectPixels (s, c, baseLine, { { col, 19, colour, "bridge" } }, frame);
    };
    const auto sunglassesPair = [&] {
        bridge (sunglasses);
        expectPixels (s, c, baseLine,
                      { { -11, 19, sunglasses, "left lens, outer column" }, { -4, 19, sunglasses, "left lens, inner column" },
                        { 4, 19, sunglasses, "right lens, inner column" }, { 11, 19, sunglasses, "right lens, outer column" },
                        { 12, 19, sunglasses, "beyond the right lens", false },
                        { -12, 19, sunglasses, "beyond the left lens", false },
                        { 4, 17, sunglasses, "cut corner", false }, { 11, 21, sunglasses, "cut corner", false },
                        { -11, 17, sunglasses, "cut corner", false }, { -4, 21, sunglasses, "cut corner", false },
                        { -10, 18, sunglassesLight, "highlight, upper left" }, { 5, 18, sunglassesLight, "highlight, upper left" } },
                      frame);
    };
    switch (look)
    {
        case 1: sunglassesPair(); break;
        case 2:
            bridge (gold);
            expectPixels (s, c, baseLine, { { -11, 19, gold, "rim" }, { -4, 19, gold, "rim" }, { 4, 19, gold, "rim" }, { 11, 19, gold, "rim" } }, frame);
            break;
        case 3:
            bridge (pink);
            expectPixels (s, c, baseLine, { { 4, 18, pink, "heart" }, { 11, 18, pink, "heart" }, { -11, 18, pink, "heart" } }, frame);
            break;
        case 4:
            expectPixels (s, c, baseLine,
                          { { -7, 17, visorFrame, "band's left end" }, { 7, 17, visorFrame, "band's right end" },
                            { -7, 19, visorFrame, "frame" }, { 7, 21, visorFrame, "frame" },
                            { -8, 19, visorFrame, "left of the band", false }, { 8, 19, visorFrame, "right of the band", false },
                            { 8, 17, visorFrame, "right of the band", false }, { 0, 19, visorLight, "light" } },
                          frame);
            break;
        case 5:
            bridge (white3d);
            expectPixels (s, c, baseLine,
                          { { -11, 19, white3d, "frame" }, { 4, 19, white3d, "frame" }, { 11, 19, white3d, "frame" },
                            { -7, 19, 0xffff3a3au, "red lens" }, { 7, 19, 0xff3a8affu, "blue lens" } },
                          frame);
            break;
        case 6: bridge (star); break;
        case 7:
            sunglassesPair();
            expectPixels (s, c, baseLine, { { -15, 11, 0xffffe83au, "flower centre" }, { -15, 9, 0xffff3a6au, "petal" }, { -13, 11, 0xffff3a6au, "petal" } }, frame);
            break;
        case 8:
            sunglassesPair();
            expectPixels (s, c, baseLine,
                          { { 0, 4, 0xffffffffu, "cap mark" }, { 0, 5, 0xffffffffu, "cap mark" }, { 10, 8, 0xff1d47b0u, "visor" },
                            { 24, 8, 0xff1d47b0u, "visor's end" }, { 24, 9, 0xff0a1c5au, "visor's edge" },
                            { 25, 8, 0xff1d47b0u, "past the visor", false }, { -2, 2, shellOutline, "no shell cap", false } },
                          frame);
            break;
        case 9:
            expectPixels (s, c, baseLine,
                          { { -2, -1, 0xffffa0e0u, "pompom's top left" }, { 1, -1, 0xffffa0e0u, "pompom's top" },
                            { -2, 2, 0xffffa0e0u, "pompom's left column" }, { 1, 2, 0xffff4fb8u, "pompom" },
                            { -2, 7, shellOutline, "no shell cap", false } },
                          frame);
            break;
        default: break;
    }
    if (look <= 7)
        expectShellCap (s, c, frame);
}

/** The idle icon drawn as if shown for 5 s (no bounce): its paper (0xffe8f4ff) fills the icon's
    rows 1 to 8 at column 6 from its corner (egg x + 16, 20 to 25), so panel row 26 always. */
void expectIdleIcon (const vdtest::ChromeScreen& s, double eggX, const juce::String& frame)
{
    EXPECT_EQ (s.at (7.0f + (float) eggX + 16.0f + 6.0f, 23.0f + 26.0f), 0xffe8f4ffu) << frame << ": idle icon";
}

vd::Note note (int pitch, double start, const char* inst)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = start;
    n.end = start + 0.3;
    n.inst = inst;
    return n;
}

struct SceneSheet
{
    int columns;
    std::vector<juce::Image> panels;

    void add (const px::Canvas& c)
    {
        const int d = c.density;
        panels.push_back (c.image.getClippedImage ({ 7 * d, 23 * d, 306 * d, 130 * d }).createCopy());
    }

    void write (const juce::String& name) const
    {
        ASSERT_FALSE (panels.empty());
        const int w = panels[0].getWidth(), h = panels[0].getHeight();
        const int rows = ((int) panels.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::ARGB, columns * (w + 4), rows * (h + 4), true);
        {
            juce::Graphics g (sheet);
            g.fillAll (juce::Colours::black);
            for (size_t i = 0; i < panels.size(); ++i)
                g.drawImageAt (panels[i], (int) (i % (size_t) columns) * (w + 4), (int) (i / (size_t) columns) * (h + 4));
        }
        const auto out = vdtest::artefactFile (name);
        ASSERT_TRUE (vdtest::writePng (sheet, out));
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (out).getWidth(), sheet.getWidth());
    }
};
} // namespace

TEST (MascotArtefacts, EveryScenarioAtItsStretchesIntoAPng)
{
    vdtest::ChromeScreen s;
    s.screen.snapIcon = true;
    s.loadSample ("/music/Funky Loop 120.wav");
    s.p.notes = { note (60, 0.5, "acoustic_piano"), note (64, 1.5, "acoustic_piano"), note (40, 2.0, "bass"),
                  note (38, 3.0, "drums"),          note (72, 5.0, "synth_lead"),     note (67, 7.5, "violin") };
    s.p.version++;
    s.screen.renderNow();

    SceneSheet sheet { 4, {} };
    // Forced times: below 3.2 the clock is t; 3.2..7.2 is the chew; above, T = t - 1.2.
    for (char letter : { 'A', 'B', 'C', 'D', 'E' })
        for (double t : { 0.5, 1.4, 2.2, 2.9, 5.0, 7.7, 8.6, 9.2, 9.6, 10.8, 11.6, 13.5 })
        {
            s.screen.force = juce::String::charToString (letter) + ":" + juce::String (t);
            s.screen.renderNow();
            sheet.add (s.screen.canvas);
            const auto frame = s.screen.force;
            // D at T = 6.3: at 128 (c = 160), cheeks, mouth closed with half-width 5.
            if (frame == "D:7.5")
                expectPixels (s, 160, baseLine,
                              { { -5, 28, lips, "lips" }, { 5, 28, lips, "lips" }, { 6, 28, lips, "past the lips", false },
                                { 0, 29, lipShadow, "lip shadow" }, { -5, 29, lips, "lip-coloured end" }, { 5, 29, lips, "lip-coloured end" } },
                              frame);
            // D at T = 8: still at 128, the mouth open 3 (rows 28 to 32) while the notes fly.
            if (frame == "D:9.2")
                expectPixels (s, 160, baseLine,
                              { { -2, 28, lips, "upper lip" }, { 2, 28, lips, "upper lip" }, { -3, 28, lips, "upper lip, 2 shorter", false },
                                { 0, 32, lipShadow, "lower lip" }, { -4, 30, lips, "edge" }, { 4, 30, lips, "edge" },
                                { 0, 30, mouthInside, "inside" }, { 0, 31, tongue, "tongue" } },
                              frame);
            // A at T = 8.4: walked off to 254 (c = 286), happy, mouth closed with half-width 4; gone from 128.
            if (frame == "A:9.6")
            {
                expectPixels (s, 286, baseLine,
                              { { -4, 28, lips, "lips" }, { 4, 28, lips, "lips" }, { 5, 28, lips, "past the lips", false }, { 0, 29, lipShadow, "lip shadow" } },
                              frame);
                expectPixels (s, 160, baseLine, { { 0, 28, lips, "the egg has left", false } }, frame);
                expectShellCap (s, 286, frame);
            }
        }
    sheet.write ("mascot-scenarios.png");
}

TEST (MascotArtefacts, TheTenOutfitsAndTheIdleStatesIntoAPng)
{
    vdtest::ChromeScreen s;
    s.screen.snapIcon = true;
    SceneSheet sheet { 4, {} };
    s.screen.renderNow();
    sheet.add (s.screen.canvas);  // no sample
    s.loadSample ("/music/A Very Long Sample Name That Does Not Fit.wav");
    s.screen.renderNow();
    sheet.add (s.screen.canvas);
    expectIdleIcon (s, 128, "sample loaded");
    s.screen.fileOver = true;
    s.screen.renderNow();
    sheet.add (s.screen.canvas);
    s.screen.fileOver = false;
    for (int look = 0; look < 10; ++look)
    {
        s.screen.setUiInt ("look", look);
        s.screen.eggX = 20.0 + 22.0 * look;
        s.screen.eggTarget = *s.screen.eggX;
        s.screen.renderNow();
        sheet.add (s.screen.canvas);
        const auto frame = "look " + juce::String (look);
        expectOutfit (s, look, 7 + 45 + 22 * look, frame);
        expectIdleIcon (s, *s.screen.eggX, frame);
    }
    s.screen.setUiInt ("look", 0);
    for (int r = 0; r < 6; ++r)
    {
        s.screen.reaction = r;
        s.screen.reactionStart = juce::Time::getMillisecondCounterHiRes() / 1000.0 - 0.3;
        s.screen.renderNow();
        sheet.add (s.screen.canvas);
    }
    sheet.write ("mascot-outfits.png");
}
