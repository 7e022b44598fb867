#include "ui/CrtScreen.h"

#include <cmath>

// The frame's chrome while the header, the buttons, the scene and the help box are not drawn yet:
// the screen's background with plain boxes where they go, and the message box.

namespace
{
/** Text width in logical units the way the bitmap fonts measure it: (4 n - 1) x scale. */
float bitmapTextWidth (const juce::String& s, float textScale) { return (4.0f * (float) s.length() - 1.0f) * textScale; }
} // namespace

void CrtScreen::drawFrame (double, const Phase&)
{
    canvas.fill (0, 0, 320, 200, P[0]);
    auto box = [this] (float x, float y, float w, float h, int face, int border)
    {
        canvas.fill (x + 1, y + 1, w, h, P[12]);
        canvas.fill (x, y, w, h, P[face]);
        canvas.fill (x, y, w, 0.5f, P[border]);
        canvas.fill (x, y + h - 0.5f, w, 0.5f, P[border]);
        canvas.fill (x, y, 0.5f, h, P[border]);
        canvas.fill (x + w - 0.5f, y, 0.5f, h, P[border]);
    };
    box (4, 4, 312, 16, 10, 11);      // header
    canvas.fill (7, 23, 306, 130, P[2]);  // scene panel
    box (4, 156, 312, 26, 4, 5);      // button bar
    box (4, 185, 312, 11, 10, 11);    // status line
}

void CrtScreen::drawHelp (double) {}

void CrtScreen::toast (const juce::String& text, bool error, double seconds)
{
    toastText = text.toUpperCase();
    toastError = error;
    toastUntil = juce::Time::getMillisecondCounterHiRes() / 1000.0 + seconds;
}

void CrtScreen::drawToast()
{
    int w = (int) std::ceil (bitmapTextWidth (toastText, canvas.textScale));
    float bx = 160.0f - (float) (w + 10) / 2.0f;
    canvas.fill (bx, 48, (float) (w + 10), 11, toastError ? P[7] : P[46]);
}
