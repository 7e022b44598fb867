/*
 * Holds the shared drawing pieces of the chrome. pan paints a box and registers its mouse area in
 * one step, dial paints a turning knob point by point, and toast stores a message that drawToast
 * later paints. Colours come from the palette by index.
 */
#include "ui/screen/CrtScreen.h"

#include <cmath>

#include "ui/pixel/Palette.h"

using namespace vd::palette;

// The chrome's building blocks: boxes, the model dials and the message box.

namespace
{
struct BoxStyle
{
    int face, border, shadow;
};

BoxStyle boxStyle (char letter)
{
    switch (letter)
    {
        case 'b': return { 4, 5, 6 };
        case 'r': return { 7, 8, 9 };
        case 'y': return { 42, 43, 44 };
        // Letters without a case, such as the 'k' used for the logo box and status line, get this
        // style.
        default: return { 10, 11, 12 };
    }
}
} // namespace

void CrtScreen::pan (float x, float y, float w, float h, char style, int type)
{
    // Registered before the size checks, so a box without width or height still adds its entry.
    // Type 0 adds none and is never hot.
    if (type != 0)
        hits.push_back ({ type, x, y, w, h, 0, 0.0f, 0.0f });
    const bool hot = type != 0 && type == hovered;
    const auto s = boxStyle (style);
    if (w > 0 && h > 0)
    {
        canvas.fill (x + 1, y + 1, w, h, P[s.shadow]);
        canvas.fill (x, y, w, h, P[s.face]);
    }
    // The edge is painted inside the box, one device pixel thick but no thinner than half a unit.
    const float tl = std::max (0.5f, 1.0f / (float) canvas.density);
    const auto edge = hot ? P[13] : P[s.border];
    if (w > 0)
    {
        canvas.fill (x, y, w, tl, edge);
        canvas.fill (x, y + h - tl, w, tl, edge);
    }
    if (h > 0)
    {
        canvas.fill (x, y, tl, h, edge);
        canvas.fill (x + w - tl, y, tl, h, edge);
    }
}

void CrtScreen::dial (float cx, float cy, float r, double t, bool on, double speed)
{
    // One point per device pixel; counting steps keeps the grid exact at every density.
    const int d = std::max (1, canvas.density);
    const float s = 1.0f / (float) d;
    // Points per axis are steps + 1: a radius of 7 at density 2 gives 28 steps and 29 points, from
    // -7 to 7 inclusive.
    const int steps = (int) std::lround (2.0f * r * (float) d);
    const double turn = t * speed;
    for (int j = 0; j <= steps; ++j)
    {
        const float y = -r + (float) j * s;
        for (int i = 0; i <= steps; ++i)
        {
            const float x = -r + (float) i * s;
            const double dist = std::hypot ((double) x, (double) y);
            if (dist > r)
                continue;
            // atan2 can be negative, so the added constants keep the sum positive before fmod,
            // which would otherwise keep the sign. The result lies in 0 to 6.283 and is split at
            // 2.2 and 3.4 into three sectors that move with turn.
            const double a = std::fmod (std::atan2 ((double) y, (double) x) + turn + 7.0 + 628.3, 6.283);
            std::uint32_t colour;
            if (dist > 5.0)
                colour = P[29];
            else if (dist > 2.0)
                colour = a < 2.2 ? (on ? P[14] : P[21]) : a < 3.4 ? (on ? P[17] : P[33]) : P[31];
            else if (dist > 0.0)
                colour = P[32];
            else
                colour = on ? P[34] : P[21];
            canvas.fill (x + cx, y + cy, s, s, colour);
        }
    }
}

void CrtScreen::toast (const juce::String& text, bool error, double seconds)
{
    toastText = text.toUpperCase();
    toastError = error;
    // The end time is in seconds on JUCE's high-resolution counter, so it can only be compared
    // with times from that same clock.
    toastUntil = juce::Time::getMillisecondCounterHiRes() / 1000.0 + seconds;
}

void CrtScreen::drawToast()
{
    // Does not look at toastUntil; the caller decides whether the message is still due.
    int w = (int) std::ceil (canvas.twf (toastText));
    auto bx = (float) (160 - (w + 10) / 2);
    canvas.fill (bx, 48, (float) (w + 10), 11, toastError ? P[7] : P[46]);
    canvas.text (toastText, bx + 5, 51, toastError ? P[13] : 0xff06140au, 1);
}
