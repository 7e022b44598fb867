#include "ui/screen/CrtScreen.h"

#include <cstdlib>

#include "mascot/Egg2D.h"
#include "mascot/Egg3DPose.h"

// The egg of a frame: the 3D renderer's image when 3D is wanted and a frame has arrived, else the
// 2D pixel art filled row by row in runs of one colour.

void CrtScreen::drawEgg (double x, double y, const EggSt& given, double t)
{
    const auto pose = vd::mascot::withHoldOverride (given, std::getenv ("VD_EGG_HOLD"));
    if (drawEgg3D (x, y, pose, t))
        return;

    static vd::mascot::EggArt art;  // message thread only, like the screen
    vd::mascot::paintEgg (art, pose, uiInt ("look", 0), t);
    const int c = vd::mascot::nearest (x + 25.0);
    const int b = vd::mascot::nearest (y) + pose.squat + vd::mascot::walkBob (pose, t);
    using Art = vd::mascot::EggArt;
    for (int row = Art::top; row < Art::top + Art::height; ++row)
    {
        int col = Art::left;
        while (col < Art::left + Art::width)
        {
            const auto colour = art.at (col, row);
            int end = col + 1;
            while (end < Art::left + Art::width && art.at (end, row) == colour)
                ++end;
            if (colour != 0)
                canvas.fill ((float) (c + col), (float) (b + row), (float) (end - col), 1, colour);
            col = end;
        }
    }
}
