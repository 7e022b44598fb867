#pragma once

#include <array>

#include <juce_core/juce_core.h>

#include "mascot/EggPose.h"

// What the 3D egg is told each frame: the pose block its shader reads, the image size to render and
// where the image lands on the canvas. Pure functions of the pose, the frame time and the settings.
namespace vd::egg3d
{
/** The egg's pose for one frame: the scene's own pose type. */
using Pose = vd::mascot::EggSt;

/** The 19 floats the renderer takes under its lock, in this order. */
struct PoseBlock
{
    float mo = 0, mwd = 0, happy = 0, blink = 0, hold = 0, waveOn = 0, ws = 1, walk = 0, cheek = 0, big = 0,
          squash = 0, ya = 0, pb = 0, gazeX = 0, gazeY = 0, tm = 0, wposX = 0, wposY = 0, wposZ = 1;

    bool operator== (const PoseBlock& o) const;
    bool operator!= (const PoseBlock& o) const { return ! (*this == o); }
};
static_assert (sizeof (PoseBlock) == 19 * sizeof (float), "the pose block is 19 floats");

/** The pose block of a pose at frame time t (seconds). */
PoseBlock poseBlock (const Pose& pose, double t);

/** The hold-dependent part: the held sample's height h (scene units, 27 to 43 in the script) turned
    into the arm raise, the waveform's size and place, and whether the waveform shows. */
struct HoldBlock
{
    float hold = 0, ws = 1, wposX = 0, wposY = 0, wposZ = 1, waveOn = 0;
};
HoldBlock holdBlock (int h, bool holding);

/** One uniform of the fragment shader: a name and one to three floats. */
struct Uniform
{
    const char* name;
    int size;
    std::array<float, 3> v;
};
constexpr int uniformCount = 20;

/** Every uniform but the ramp table, for an image of width x height pixels. */
std::array<Uniform, uniformCount> uniformsFor (const PoseBlock& b, int width, int height);

/** Big-pixel mode: "VD_EGG_RES" equal to "px", or, when it is empty, the "eggpx" setting at 1. */
bool bigPixels (const juce::String& envRes, int eggpx);

/** Pixels of the image per logical unit: 1 in big-pixel mode, else the screen's width in points
    times its physical pixel scale / 320, limited to 1..16. */
double renderScale (bool big, double screenWidthPoints, double hdScale);

/** The image size for a render scale: 62 x 76 units, at least one pixel each way. */
std::array<int, 2> requestedSize (double scale);

/** The walking bob in logical units (0 or -1), 0 while standing. */
int walkBob (bool walking, double t);

/** The device rectangle [x1, x2) x [y1, y2) of the 62 x 76 unit image whose reference point is
    (x, y) at a canvas offset and density, the way the canvas maps a logical fill. */
struct DeviceRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
};
DeviceRect eggRect (double x, double y, int bob, float offsetX, float offsetY, int density);
} // namespace vd::egg3d
