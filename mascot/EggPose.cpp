#include "mascot/EggPose.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vd::mascot
{
EggSt makePose (std::initializer_list<std::pair<const char*, int>> fields)
{
    EggSt p;
    for (const auto& [name, value] : fields)
    {
        auto is = [n = name] (const char* s) { return std::strcmp (n, s) == 0; };
        if (is ("walk")) p.walk = value;
        else if (is ("look")) p.look = value;
        else if (is ("open")) p.open = value;
        else if (is ("cheek")) p.cheek = value;
        else if (is ("big")) p.big = value;
        else if (is ("squat")) p.squat = value;
        else if (is ("happy")) p.mood = moodHappy;
        else if (is ("strain")) p.mood = moodStrain;
        else if (is ("hold")) p.hold = value;
    }
    return p;
}

EggSt withHoldOverride (EggSt pose, const char* holdText)
{
    if (holdText == nullptr || *holdText == 0)
        return pose;
    pose.hold = std::atoi (holdText);
    pose.open = 1;
    pose.mood = moodNone;
    return pose;
}

PoseBlock poseBlock (const EggSt& pose, double t)
{
    constexpr double pi = 3.14159265358979323846;
    PoseBlock b {};
    const double f = std::fmod (t, 4.0);
    b[0] = (float) (0.05 + 0.95 * pose.open / 3.0);              // mo
    b[1] = pose.cheek != 0 ? 0.6f : 0.3f;                        // mwd
    b[2] = pose.mood != moodNone ? 1.0f : 0.0f;                  // happy
    b[3] = f >= 0.0 && f < 0.15 ? (float) std::sin (pi * f / 0.15) : 0.0f;  // blink
    b[7] = pose.walk != 0 ? (float) (1.6 * t) : 0.0f;            // walk
    b[8] = (float) pose.cheek;                                   // cheek
    b[9] = pose.big != 0 ? 0.8f : 0.0f;                          // big
    b[10] = (float) (0.5 * pose.squat);                          // squash
    b[11] = (float) (0.22 * pose.look + 0.06 * std::sin (0.7 * t));  // ya
    b[12] = (float) (0.03 * std::sin (0.9 * t));                 // pb
    b[13] = (float) (0.8 * pose.look);                           // gaze x
    b[14] = 0.0f;                                                // gaze y
    b[15] = (float) t;                                           // tm
    if (pose.hold)
    {
        const double u = 1.4 - 2.86 * (*pose.hold - 2) / 61.0;
        const double ws = clamp01 ((0.06 - u) / 0.3);
        const double z = u < -0.3 ? 1.0 : (u > 0.06 ? 0.9 : 1.0 - 0.1 * (u + 0.3) / 0.36);
        b[4] = (float) clamp01 ((u + 0.32) / 0.35);              // hold
        b[5] = ws >= 0.03 && ! pose.holding ? 1.0f : 0.0f;       // waveOn
        b[6] = (float) ws;                                       // ws
        b[16] = 0.0f;
        b[17] = (float) u;
        b[18] = (float) z;
    }
    else
    {
        b[4] = 0.0f;
        b[5] = 0.0f;
        b[6] = 1.0f;
        b[16] = 0.0f;
        b[17] = 0.0f;
        b[18] = 1.0f;
    }
    return b;
}

std::pair<int, int> requestedSize (bool bigPixels, double widthPoints, double hdScale)
{
    const double scale = bigPixels ? 1.0 : std::clamp (widthPoints * hdScale / 320.0, 1.0, 16.0);
    return { std::max (1, nearest (62.0 * scale)), std::max (1, nearest (76.0 * scale)) };
}

bool bigPixelMode (const char* resText, int eggpx)
{
    if (resText != nullptr && *resText != 0)
        return std::strcmp (resText, "px") == 0;
    return eggpx == 1;
}
} // namespace vd::mascot
