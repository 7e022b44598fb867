#include "ui/CrtScreen.h"

#include "ui/ChromeRules.h"
#include "ui/Palette.h"

using namespace vd::palette;

// Parts of the screen that other work fills in: the help box, the TRANSCRIBE action and, until the
// result roll lands, a plain stand-in for the roll (a panel in the roll's place at the fade).

void CrtScreen::drawHelp (double) {}

void CrtScreen::transcribeClicked() {}

void CrtScreen::drawRoll (float fade)
{
    canvas.opacity = juce::jlimit (0.0f, 1.0f, fade);
    canvas.fill (6, 6, 252, 114, P[24]);
    canvas.opacity = 1.0f;
}
