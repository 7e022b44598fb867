/*
 * Sends the pose to the 3D renderer, takes back its newest image and paints it into the canvas
 * pixel by pixel. The frame3d members keep the last image between calls, so a call that gets no
 * new frame paints the old one again. False is returned only while no complete image is held, and
 * the caller can then draw its 2D egg. Outside big-pixel mode the painted area is also recorded.
 */
#include "ui/CrtScreen.h"

#include <algorithm>
#include <cstdlib>

#include "mascot/Egg2D.h"

// The screen's side of the 3D egg: the pose goes to the renderer, its newest frame comes back and
// is drawn into the canvas where the 2D egg would stand (62 x 76 units around it).

bool CrtScreen::drawEgg3D (double x, double y, const EggSt& pose, double t)
{
    using vd::mascot::nearest;
    const bool bigPixels = vd::mascot::bigPixelMode (std::getenv ("VD_EGG_RES"), uiInt ("eggpx", 0));
    const auto [w, h] = vd::mascot::requestedSize (bigPixels, getWidth(), hdScale);
    egg3d.submitPose (vd::mascot::poseBlock (pose, t), w, h);
    // Does not wait for the pose just submitted, so the image may show an earlier one.
    egg3d.takeFrame (frame3dW, frame3dH, frame3dNumber, frame3d);
    if (frame3dW <= 0 || frame3dH <= 0 || frame3d.size() < (size_t) frame3dW * (size_t) frame3dH * 4)
        return false;

    const int d = canvas.density;
    // With x = 100, no offset and density 2, left is 94, x1 188 and x2 312: 124 device columns.
    const double left = x - 6.0 + canvas.offsetX, top = y - 10.0 + vd::mascot::walkBob (pose, t) + canvas.offsetY;
    const int x1 = nearest (left * d), x2 = nearest ((left + 62.0) * d);
    const int y1 = nearest (top * d), y2 = nearest ((top + 76.0) * d);
    const int cols = x2 - x1, rows = y2 - y1;
    if (cols <= 0 || rows <= 0)
        return true;
    const int cx1 = std::max (x1, canvas.clipX), cx2 = std::min (x2, canvas.clipX + canvas.clipW);
    const int cy1 = std::max (y1, canvas.clipY), cy2 = std::min (y2, canvas.clipY + canvas.clipH);
    for (int py = cy1; py < cy2; ++py)
    {
        const int r = py - y1;
        // Counts from the image's top row, whatever its name says; the next line flips it because
        // rows are stored bottom-up.
        const int fromBottom = std::min (frame3dH - 1, (int) ((r + 0.5) * frame3dH / rows));
        const auto* src = frame3d.data() + (size_t) (frame3dH - 1 - fromBottom) * (size_t) frame3dW * 4;
        for (int px = cx1; px < cx2; ++px)
        {
            const int column = std::min (frame3dW - 1, (int) ((px - x1 + 0.5) * frame3dW / cols));
            const auto* p = src + (size_t) column * 4;
            if (p[3] < 128)
                continue;
            const juce::uint32 argb = 0xff000000u | ((juce::uint32) p[0] << 16) | ((juce::uint32) p[1] << 8) | p[2];
            canvas.fillReal (px, py, px + 1, py + 1, argb);
        }
    }

    // Must follow the painting loop: maskColours is meant to hold the canvas with the egg's pixels
    // in it.
    if (! bigPixels && canvas.opacity >= 0.999f && canvas.bitmap != nullptr)
    {
        drew3d = true;
        place3dX = x1;
        place3dY = y1;
        place3dW = cols;
        place3dH = rows;
        maskColours.assign ((size_t) cols * (size_t) rows, 0u);
        // Tells recorded pixels from those outside the clip, since a colour of 0 alone could be
        // either.
        mask.assign ((size_t) cols * (size_t) rows, 0);
        for (int py = cy1; py < cy2; ++py)
        {
            const auto* line = reinterpret_cast<const juce::uint32*> (canvas.bitmap->getLinePointer (py));
            for (int px = cx1; px < cx2; ++px)
            {
                const auto i = (size_t) (py - y1) * (size_t) cols + (size_t) (px - x1);
                maskColours[i] = line[px];
                mask[i] = 1;
            }
        }
    }
    return true;
}
