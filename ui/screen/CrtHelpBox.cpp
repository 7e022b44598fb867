/*
 * Draws help mode's box into the canvas once the mouse state passes the vd::help rules. Those
 * functions also supply the texts, the line wrapping and the box's place, while the code here
 * feeds them the hit list and the canvas's own text widths. It has to run before composite, which
 * reads the canvas to make the frame.
 */
#include "ui/screen/CrtScreen.h"

#include <algorithm>
#include <cmath>

#include "core/processor/PluginProcessor.h"
#include "ui/pixel/Palette.h"
#include "ui/text/HelpText.h"

using namespace vd::palette;

// Help mode's box: drawn over the frame, next to the area the mouse has rested on for a second.

juce::String CrtScreen::helpName (int hit) const { return vd::help::name (hit, settingsOpen); }

juce::String CrtScreen::tipFor (int hit) const
{
    vd::help::TipContext context;
    context.transcribing = processor.transcribing;
    // A running setup thread counts as not ready even when the files are already there.
    if (hit == 14)  // only this description looks at the engine's files
        context.engineReady = engineFiles.get (juce::Time::getMillisecondCounterHiRes() / 1000.0, vd::crt::engineFilesPresent)
                              && ! engineSetup->isThreadRunning();
    return vd::help::tip (hit, context);
}

juce::String CrtScreen::helpHint (int hit) const { return vd::help::hint (hit); }

void CrtScreen::drawHelp (double now)
{
    vd::help::HoverState state;
    state.helpOn = uiInt ("help", 0) == 1;
    state.mouseInside = mouseInside;
    state.pressed = pressed;
    state.dragHit = dragHit;
    state.hovered = hovered;
    state.hoverSince = hoverSince;
    if (! vd::help::wantsBox (state, now))
        return;

    // The hit list may have changed since the last mouse move, so the hovered type can be missing
    // from it; then there is nothing to place the box against.
    const auto anchor = std::find_if (hits.begin(), hits.end(), [this] (const Hit& h) { return h.type == hovered; });
    if (anchor == hits.end())
        return;
    const auto tip = tipFor (hovered);
    const auto title = helpName (hovered).toUpperCase();
    if (tip.isEmpty() || title.isEmpty())
        return;

    // Widths are rounded up so that wrapping never underrates a line.
    auto W = [this] (const juce::String& s) { return std::ceil (canvas.twf (s)); };
    const auto lines = vd::help::wrap (tip, W);
    const auto hintLines = vd::help::wrap (helpHint (hovered), W);
    const auto box = vd::help::place ({ anchor->x, anchor->y, anchor->w, anchor->h }, lines.size(), hintLines.size());

    // The shadow goes first, 1.5 units down and right, so the panel covers all but its edge.
    canvas.fill (box.x + 1.5f, box.y + 1.5f, box.w, box.h, 0xff000000);
    pan (box.x, box.y, box.w, box.h, 'k', 0);
    canvas.fill (box.x + 1, box.y + 1, box.w - 2, 10, P[14]);
    canvas.text (title, box.x + 4, box.y + 3.5f, P[10], 1);
    for (int k = 0; k < lines.size(); ++k)
        canvas.text (lines[k], box.x + 4, vd::help::tipLineY (box.y, k), P[13], 1);
    for (int k = 0; k < hintLines.size(); ++k)
        canvas.text (hintLines[k], box.x + 4, vd::help::hintLineY (box.y, lines.size(), k), P[15], 1);
}
