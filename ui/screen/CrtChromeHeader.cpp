/*
 * Paints the screen's chrome back to front: grid and bezel, header, scene, the scene's outline, an
 * open settings panel, then the button bar and status line, so later parts cover earlier ones.
 * Coordinates are units of a 320 by 200 screen. Drawing also appends mouse rectangles to hits, and
 * hovered is compared with the ids used there, so picture and mouse area must be moved together.
 * drawFrame takes one worker snapshot and hands it to the header, bar and status line, which
 * therefore agree within a frame.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/text/ChromeRules.h"

using namespace vd::palette;
using vd::chrome::nearest;

// The frame around the mascot: background and bezel, the header with the logo, the family chips,
// the help and settings buttons, the scene's hits and frame. The button bar and the status line
// are in their own files.

namespace
{
constexpr const char* kTitle = "VARDELLO";

constexpr std::uint32_t kRainbow[7] { 0xffff2020, 0xffff8a00, 0xffffe000, 0xff40d040,
                                      0xff20b0ff, 0xff2040ff, 0xff8a2aff };

// drawHeader indexes 15 rows of 15 characters without looking for a string's end, so the rows must
// keep that length. A dot is left unpainted, '#' is the bright green and any other character the
// dark one.
constexpr const char* kLogo[15] {
    ".....#####.....", "...#########...", "..###########..", ".#####kk######.", ".#####kkk#####.",
    "#######kk######", "###k###kk##k###", "##k#k###k#k#k##", "###k#######k###", "###k#######k###",
    ".###k#####k###.", ".####kkkkk####.", "..###########..", "...#########...", ".....#####.....",
};

// Scales the three colour channels to 30 percent and sets alpha to full. For 0xff40d040 the
// channels 64, 208 and 64 become 19.2, 62.4 and 19.2 before nearest makes them whole.
std::uint32_t shadowOf (std::uint32_t c)
{
    std::uint32_t out = 0xff000000u;
    for (int shift : { 16, 8, 0 })
        out |= (std::uint32_t) nearest (0.3 * (double) ((c >> shift) & 0xffu)) << shift;
    return out;
}
} // namespace

void CrtScreen::drawFrame (double t, const Phase& phase)
{
    auto W = [this] (const juce::String& s) { return std::ceil (canvas.twf (s)); };
    const auto workers = vd::crt::readWorkers (*engineSetup, *largeDownload, *updateCheck,
                                               engineFiles.get (t, vd::crt::engineFilesPresent));

    // Background grid and bezel.
    canvas.fill (0, 0, 320, 200, P[0]);
    for (int x = 4; x < 320; x += 10)
        canvas.fill ((float) x, 0, 1, 200, P[1]);
    for (int y = 4; y < 200; y += 10)
        canvas.fill (0, (float) y, 320, 1, P[1]);
    for (auto band : { juce::Rectangle<float> (0, 0, 320, 3), { 0, 197, 320, 3 }, { 0, 0, 3, 200 }, { 317, 0, 3, 200 } })
        canvas.fill (band.getX(), band.getY(), band.getWidth(), band.getHeight(), 0xff000000u);
    canvas.fill (1, 1, 318, 1, P[2]);
    canvas.fill (1, 198, 318, 1, P[2]);
    canvas.fill (1, 1, 1, 198, P[2]);
    canvas.fill (318, 1, 1, 198, P[2]);
    canvas.fill (3, 3, 314, 1, P[3]);
    canvas.fill (3, 196, 314, 1, P[3]);
    canvas.fill (3, 3, 1, 194, P[3]);
    canvas.fill (316, 3, 1, 194, P[3]);

    drawHeader (phase, workers);

    const auto egg = drawScene (7, 23, 306, 130, phase, t);
    // While the phase has a clock below 10.6, none of these three areas is registered; without a
    // clock they are registered at once.
    if (! phase.clock || *phase.clock >= 10.6)
    {
        hits.push_back ({ 10, 7, 23, 306, 130 });
        if (phase.showResult && ! shaped.empty())
            hits.push_back ({ 12, 13, 29, 252, 114 });
        // The egg's position is relative to the scene, so the scene's origin (7, 23) is added
        // back.
        hits.push_back ({ 11, 7.0f + (float) egg.x + 6.0f, 23.0f + (float) egg.y - 4.0f, 38, 60 });
    }

    if (hovered == 12 && dragHit < 0)
    {
        // One device pixel, but at least half a unit: 1 at density 1, 0.5 at density 2, and still
        // 0.5 (two device pixels) at density 4.
        const float tl = std::max (0.5f, 1.0f / (float) canvas.density);
        canvas.fill (13, 29, 252, tl, P[13]);
        canvas.fill (13, 29 + 114 - tl, 252, tl, P[13]);
        canvas.fill (13, 29, tl, 114, P[13]);
        canvas.fill (13 + 252 - tl, 29, tl, 114, P[13]);
        const juce::String hint ("DRAG ME INTO YOUR DAW");
        canvas.text (hint, (float) (139 - W (hint) / 2), 32, P[13], 1);
    }

    // These lines lie just outside the scene's rectangle: it spans x 7 to 313 and y 23 to 153, so
    // the outline sits at 6 and 313, 22 and 153.
    const auto frame = fileOver ? P[14] : P[2];
    canvas.fill (7, 22, 306, 1, frame);
    canvas.fill (7, 153, 306, 1, frame);
    canvas.fill (6, 23, 1, 130, frame);
    canvas.fill (313, 23, 1, 130, frame);
    if (settingsOpen)
        drawSettings (178, 24, 132, 128);

    drawButtonBar (t, phase, workers);
    drawStatus (phase, workers);
}

// Lays the row out from both ends: settings and help are placed from the right edge at 313, the
// logo box from the left at 7, and the eight chips share what is left between them.
void CrtScreen::drawHeader (const Phase& phase, const vd::crt::WorkerView& workers)
{
    auto W = [this] (const juce::String& s) { return (float) std::ceil (canvas.twf (s)); };
    // The wider of the two labels sets the width, so the button and everything placed from it stay
    // put when the label switches.
    const float Ws = std::max (W (juce::CharPointer_UTF8 ("\xe2\x97\x80 BACK")), W ("SETTINGS")) + 10;
    const float Xs = 313 - Ws;
    const float Xh = Xs - 16;
    const juce::String title (kTitle);
    const float Wl = canvas.twf (title) + 23;

    pan (7, 7, Wl, 13, 'k', 0);
    hits.push_back ({ 18, 7, 7, Wl, 13 });
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            if (kLogo[r][c] != '.')
                canvas.fill (12 + 0.6f * (float) c, 9.25f + 0.6f * (float) r, 0.6f, 0.6f,
                             kLogo[r][c] == '#' ? 0xff40d040u : 0xff14105au);
    for (int i = 0; i < title.length(); ++i)
    {
        if (title[i] == ' ')
            continue;
        // Measuring the text before the letter puts it where it would stand if the title were
        // drawn in one piece.
        const float x = canvas.twf (title.substring (0, i)) + 24;
        // Seven colours for eight letters: the last one, index 7, wraps round to the first colour.
        const auto colour = kRainbow[i % 7];
        const juce::String ch = title.substring (i, i + 1);
        canvas.text (ch, x + 0.5f, 11.5f, shadowOf (colour), 1);
        canvas.text (ch, x, 11, colour, 1);
    }

    // Family chips.
    const float X0 = 7 + Wl + 3;
    const float Wp = Xh - 3 - X0;
    pan (X0, 7, Wp, 13, 'b', 0);
    const float cw = Wp / 8;
    for (int i = 0; i < 8; ++i)
    {
        // The chip width is usually a fraction, so the start is rounded to a whole unit to keep
        // swatch and label on the unit grid.
        const float xi = std::floor ((float) i * cw + X0 + 3 + 0.5f);
        auto* fam = param (vd::param::family (i));
        const bool lit = fam != nullptr && fam->getValue() > 0.5f;
        // Bit i of presentFamilies stands for chip i, and it counts only while a result is shown.
        // This is separate from lit, which follows the parameter and is false when there is no
        // such parameter.
        const bool present = phase.showResult && (presentFamilies >> i & 1u) != 0;
        hits.push_back ({ 100 + i, xi - 2, 8, cw - 1, 11 });
        const juce::String label (FN[(size_t) i]);
        if (lit)
        {
            if (cw - 2 > 0)
                canvas.fill (xi - 2, 9, cw - 2, 9, P[19]);
            if (W (label) > 0)
                canvas.fill (xi + 6, 16, W (label), 1, P[14]);
        }
        canvas.fill (xi, 10, 4, 5, present ? FAM[(size_t) i] : P[20]);
        // Hover wins over the other states; otherwise a label is bright if its family is lit or
        // present, and dim if neither.
        canvas.text (label, xi + 6, 10, hovered == 100 + i ? P[14] : (lit || present) ? P[13] : P[21], 1);
    }

    // Help and settings buttons, and the update mark.
    const bool help = uiInt ("help", 0) == 1;
    pan (Xh, 7, 13, 13, help ? 'y' : 'r', 17);
    canvas.text ("?", Xh + (13 - W ("?")) / 2, 11, help ? P[45] : P[13], 1);

    pan (Xs, 7, Ws, 13, 'r', 9);
    const juce::String label = settingsOpen ? juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x80 BACK")) : "SETTINGS";
    canvas.text (label, Xs + (Ws - W (label)) / 2, 11, P[13], 1);

    // The mark overhangs the button's top right corner, from x 308 to 315 and y 4 to 12, so it has
    // to be drawn after the button.
    if (! settingsOpen && workers.updateVersion.isNotEmpty())
    {
        canvas.fill (Xs + Ws - 5, 4, 7, 8, P[14]);
        canvas.text ("!", Xs + Ws - 1.5f - W ("!") / 2, 5.5f, 0xff1a1000u, 1);
    }
}
