/*
 * Draws the box lists of mascot/SceneProps.h and two small signs made of fixed rectangles.
 * Positions are in panel units, so the canvas offset and clip must already be set, as drawScene
 * does before it reaches these methods through drawSceneItem.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "mascot/SceneProps.h"
#include "ui/pixel/Palette.h"

using namespace vd::palette;

// The scene's small pictures, drawn at the canvas origin of the scene panel.

void CrtScreen::poop (double x, juce::uint32 colour)
{
    for (const auto& b : vd::mascot::poopBoxes (x, colour, P[15]))
        canvas.fill ((float) b.x, (float) b.y, (float) b.w, (float) b.h, b.colour);
}

void CrtScreen::noteSign (float x, float y, juce::uint32 colour)
{
    canvas.fill (x + 2, y, 1, 5, colour);
    canvas.fill (x + 3, y, 2, 1, colour);
    canvas.fill (x, y + 4, 3, 2, colour);
}

void CrtScreen::heart (float x, float y, juce::uint32 colour)
{
    canvas.fill (x + 1, y, 1, 1, colour);
    canvas.fill (x + 3, y, 1, 1, colour);
    canvas.fill (x, y + 1, 5, 1, colour);
    canvas.fill (x + 1, y + 2, 3, 1, colour);
    canvas.fill (x + 2, y + 3, 1, 1, colour);
}

void CrtScreen::sampleIcon (double x, double y, double t, double age, double s, bool showName)
{
    // A new icon stays hidden for 0.12 s. The scale test is needed because each box is at least
    // one device pixel, so a vanished icon would still leave specks.
    if (age < 0.12 || s <= 0.02)
        return;
    // Shrinks the 18 by 22 icon around its centre: at s = 0.5 the corner moves 4.5 right and 5.5
    // down before T is rounded.
    const double L = x + 9.0 - 9.0 * s;
    const double T = vd::mascot::nearest (vd::mascot::iconBounce (age) + y + 11.0 - 11.0 * s);
    for (const auto& b : vd::mascot::iconBoxes (L, T, s, t, canvas.density))
        canvas.fill ((float) b.x, (float) b.y, (float) b.w, (float) b.h, b.colour);
    if (! showName || s < 0.99)
        return;
    auto measure = [this] (const juce::String& text) { return canvas.twf (text); };
    const auto label = vd::mascot::fitIconLabel (iconName, measure);
    const double w = std::ceil (measure (label));
    // Built on T, so the label, 3 units below the icon, bounces with it.
    canvas.text (label, (float) vd::mascot::iconLabelX (L, w), (float) (T + 25.0), 0xff8fe9ffu, 1);
}
