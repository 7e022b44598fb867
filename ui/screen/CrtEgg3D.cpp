#include "ui/screen/CrtScreen.h"

#include "mascot/Egg3DBlit.h"

// The screen's side of the 3D egg: what to render, and laying the newest rendered image onto the
// canvas (and, at full resolution, telling the composite where to lay the image itself).

bool CrtScreen::drawEgg3D (double x, double y, const vd::egg3d::Pose& pose, double t)
{
    namespace egg = vd::egg3d;
    if (! want3D() || ! egg3d.attached() || egg3d.hasFailed())
        return false;
    const bool big = egg::bigPixels (juce::SystemStats::getEnvironmentVariable ("VD_EGG_RES", {}), uiInt ("eggpx", 0));
    const auto size = egg::requestedSize (egg::renderScale (big, (double) getWidth(), (double) hdScale));
    egg3d.setPose (egg::poseBlock (pose, t), size[0], size[1]);
    egg3d.takeFrame (frame3dNumber, frame3dW, frame3dH, frame3d);
    if (frame3dW <= 0 || frame3dH <= 0 || frame3d.size() != (size_t) frame3dW * (size_t) frame3dH * 4
        || canvas.bitmap == nullptr)
        return false;

    auto& bits = *canvas.bitmap;
    const egg::Pixels pixels { bits.data, bits.lineStride, bits.width, bits.height };
    const egg::Clip clip { canvas.clipX, canvas.clipY, canvas.clipW, canvas.clipH };
    const auto rect = egg::eggRect (x, y, egg::walkBob (pose.walk != 0, t), canvas.offsetX, canvas.offsetY, canvas.density);
    egg::blitFrame ({ frame3d.data(), frame3dW, frame3dH }, rect, clip, canvas.opacity, pixels);

    if (! big && canvas.opacity >= 0.999f)
    {
        drew3d = true;
        place3dX = rect.x1;
        place3dY = rect.y1;
        place3dW = rect.width();
        place3dH = rect.height();
        egg::captureMask (pixels, rect, clip, maskColours, mask);
    }
    return true;
}
