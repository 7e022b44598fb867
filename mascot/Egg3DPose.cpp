/*
 * Turns a pose and a frame time into the numbers the 3D egg needs. poseBlock makes the float
 * block, taking the arm and waveform part from holdBlock when a hold is set, and uniformsFor
 * spreads the block into named shader values. The image size comes from bigPixels, then
 * renderScale, then requestedSize, while walkBob yields the bob that eggRect takes. Results depend
 * on the arguments alone.
 */
#include "mascot/Egg3DPose.h"

#include <cmath>

#include "ui/pixel/PixelBlend.h"

namespace vd::egg3d
{
namespace
{
constexpr double pi = 3.14159265358979323846;
float clamp01 (double v) { return (float) juce::jlimit (0.0, 1.0, v); }
int nearest (double v) { return (int) std::floor (v + 0.5); }
} // namespace

bool PoseBlock::operator== (const PoseBlock& o) const
{
    // The fields are listed by hand: one added to the block must be added here too, or a change in
    // it goes unnoticed.
    const auto fields = [] (const PoseBlock& b) {
        return std::array<float, 19> { b.mo,     b.mwd,    b.happy, b.blink, b.hold,  b.waveOn, b.ws,
                                       b.walk,   b.cheek,  b.big,   b.squash, b.ya,   b.pb,     b.gazeX,
                                       b.gazeY,  b.tm,     b.wposX, b.wposY, b.wposZ };
    };
    return fields (*this) == fields (o);
}

HoldBlock holdBlock (int h, bool holding)
{
    HoldBlock b;
    // h = 27 gives u = 0.23, so hold is 1 and ws 0; h = 43 gives u = -0.52, so hold is 0 and ws 1.
    const double u = 1.4 - 2.86 * (h - 2) / 61.0;
    b.hold = clamp01 ((u + 0.32) / 0.35);
    b.ws = clamp01 ((0.06 - u) / 0.3);
    b.wposX = 0.0f;
    b.wposY = (float) u;
    // Falls from 1.0 to 0.9 as u rises from -0.3 to 0.06, meeting both constants without a jump.
    b.wposZ = (float) (u < -0.3 ? 1.0 : u > 0.06 ? 0.9 : 1.0 - 0.1 * (u + 0.3) / 0.36);
    b.waveOn = b.ws >= 0.03f && ! holding ? 1.0f : 0.0f;
    return b;
}

PoseBlock poseBlock (const Pose& pose, double t)
{
    PoseBlock b;
    b.mo = (float) (0.05 + 0.95 * pose.open / 3.0);
    b.mwd = pose.cheek != 0 ? 0.6f : 0.3f;
    b.happy = pose.mood != 0 ? 1.0f : 0.0f;
    const double f = std::fmod (t, 4.0);
    // Half a sine in the first 0.15 s of every 4 s: t = 4.075 gives f = 0.075 and the peak of 1.
    b.blink = f >= 0.0 && f < 0.15 ? (float) std::sin (pi * f / 0.15) : 0.0f;
    b.walk = pose.walk != 0 ? (float) (1.6 * t) : 0.0f;
    b.cheek = (float) pose.cheek;
    b.big = pose.big != 0 ? 0.8f : 0.0f;
    b.squash = 0.5f * (float) pose.squat;
    b.ya = (float) (0.22 * pose.look + 0.06 * std::sin (0.7 * t));
    b.pb = (float) (0.03 * std::sin (0.9 * t));
    b.gazeX = 0.8f * (float) pose.look;
    b.gazeY = 0.0f;
    b.tm = (float) t;
    // Without a hold these six fields keep the block's defaults, with ws at 1 and the waveform
    // off.
    if (pose.hold)
    {
        const auto h = holdBlock (*pose.hold, pose.holding);
        b.hold = h.hold;
        b.ws = h.ws;
        b.wposX = h.wposX;
        b.wposY = h.wposY;
        b.wposZ = h.wposZ;
        b.waveOn = h.waveOn;
    }
    return b;
}

std::array<Uniform, uniformCount> uniformsFor (const PoseBlock& b, int width, int height)
{
    const auto one = [] (const char* name, float v) { return Uniform { name, 1, { v, 0.0f, 0.0f } }; };
    // The names must match the shader's uniform declarations exactly.
    return { {
        { "res", 2, { (float) width, (float) height, 0.0f } },
        one ("scale", 2.12f),
        one ("offy", 0.02f),
        one ("ya", b.ya),
        one ("pb", b.pb),
        one ("tm", b.tm),
        one ("sx", 1.0f + 0.05f * b.squash),
        one ("sy", 1.0f - 0.07f * b.squash),
        one ("mo", b.mo),
        one ("mwd", b.mwd),
        one ("blink", b.blink),
        one ("happy", b.happy),
        one ("waveOn", b.waveOn),
        one ("hold", b.hold),
        one ("walk", b.walk),
        one ("cheek", b.cheek),
        one ("big", b.big),
        one ("ws", b.ws),
        { "gaze", 3, { b.gazeX, b.gazeY, 1.0f } },
        { "wpos", 3, { b.wposX, b.wposY, b.wposZ } },
    } };
}

bool bigPixels (const juce::String& envRes, int eggpx)
{
    if (envRes.isNotEmpty())
        return envRes == "px";
    return eggpx == 1;
}

double renderScale (bool big, double screenWidthPoints, double hdScale)
{
    if (big)
        return 1.0;
    const double s = screenWidthPoints * hdScale / 320.0;
    // 640 points at a pixel scale of 2 give 4. The finite test comes first because limiting would
    // let NaN through.
    return std::isfinite (s) ? juce::jlimit (1.0, 16.0, s) : 1.0;
}

std::array<int, 2> requestedSize (double scale)
{
    return { juce::jmax (1, nearest (62.0 * scale)), juce::jmax (1, nearest (76.0 * scale)) };
}

// The lowest value, -1.5, rounds to -1 and not -2; the bob starts once |sin| passes 1/3.
int walkBob (bool walking, double t) { return walking ? nearest (-1.5 * std::abs (std::sin (10.0 * t))) : 0; }

DeviceRect eggRect (double x, double y, int bob, float offsetX, float offsetY, int density)
{
    const float left = (float) (x - 6.0), top = (float) (y - 10.0 + bob);
    return { px::deviceEdge (left, offsetX, density), px::deviceEdge (top, offsetY, density),
             px::deviceEdge (left + 62.0f, offsetX, density), px::deviceEdge (top + 76.0f, offsetY, density) };
}
} // namespace vd::egg3d
