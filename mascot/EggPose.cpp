/*
 * Builds poses from name and value pairs and applies a text override for the hold height.
 */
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
        // Compares characters, as equal names need not share one pointer.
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
    // atoi stops at the first non-digit: "12px" gives 12, and text without a leading number gives
    // a hold of 0.
    pose.hold = std::atoi (holdText);
    pose.open = 1;
    pose.mood = moodNone;
    return pose;
}

} // namespace vd::mascot
