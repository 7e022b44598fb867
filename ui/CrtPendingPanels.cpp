#include "ui/CrtScreen.h"

#include "ui/ChromeRules.h"
#include "ui/Palette.h"

using namespace vd::palette;

// Parts of the screen that other work fills in: the mascot's scene (a plain panel for now, with the
// egg's resting place) and the TRANSCRIBE action.

juce::Point<int> CrtScreen::drawScene (float x, float y, float w, float h, const Phase&, double)
{
    canvas.fill (x, y, w, h, P[2]);
    return { vd::chrome::nearest (eggX.value_or (128.0)), 74 };
}

void CrtScreen::transcribeClicked() {}
