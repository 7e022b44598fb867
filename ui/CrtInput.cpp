#include "ui/CrtScreen.h"

// Mouse and file-drop input. For now the screen only follows the mouse (for the frame rate and
// the help timing); clicks and drops do nothing yet.

void CrtScreen::mouseMove (const juce::MouseEvent& e)
{
    mousePos = { e.position.x * 320.0f / (float) juce::jmax (1, getWidth()),
                 e.position.y * 200.0f / (float) juce::jmax (1, getHeight()) };
    mouseInside = true;
    lastActivity = juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void CrtScreen::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    hovered = 0;
}

void CrtScreen::mouseDown (const juce::MouseEvent&) {}
void CrtScreen::mouseDrag (const juce::MouseEvent& e) { mouseMove (e); }
void CrtScreen::mouseUp (const juce::MouseEvent&) {}
void CrtScreen::mouseDoubleClick (const juce::MouseEvent&) {}
void CrtScreen::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

bool CrtScreen::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void CrtScreen::fileDragEnter (const juce::StringArray&, int, int) {}
void CrtScreen::fileDragExit (const juce::StringArray&) {}
void CrtScreen::filesDropped (const juce::StringArray&, int, int) {}
