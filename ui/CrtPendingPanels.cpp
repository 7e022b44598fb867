#include "ui/CrtScreen.h"

#include "ui/ChromeRules.h"
#include "ui/Palette.h"

using namespace vd::palette;

// Parts of the screen that other work fills in: the mascot's scene (a plain panel for now, with the
// egg's resting place and the result roll once the result is shown).

juce::Point<int> CrtScreen::drawScene (float x, float y, float w, float h, const Phase& phase, double)
{
    canvas.fill (x, y, w, h, P[2]);
    if (phase.showResult)
    {
        canvas.offsetX = x;
        canvas.offsetY = y;
        drawRoll (1.0f);
        canvas.offsetX = canvas.offsetY = 0;
    }
    return { vd::chrome::nearest (eggX.value_or (128.0)), 74 };
}
