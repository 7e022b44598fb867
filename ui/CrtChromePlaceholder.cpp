#include "ui/CrtScreen.h"

#include <cmath>

#include "ui/Palette.h"

using namespace vd::palette;

// The frame's chrome while the header, the buttons, the scene and the help box are not drawn yet:
// the screen's background with plain boxes where they go, and the message box.

void CrtScreen::drawFrame (double, const Phase& phase)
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
    canvas.text (phase.title, 8, 188, P[13], 1);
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
    int w = (int) std::ceil (canvas.twf (toastText));
    auto bx = (float) (160 - (w + 10) / 2);
    canvas.fill (bx, 48, (float) (w + 10), 11, toastError ? P[7] : P[46]);
    canvas.text (toastText, bx + 5, 51, toastError ? P[13] : 0xff06140au, 1);
}
