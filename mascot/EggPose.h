#pragma once

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

// The egg's pose for one frame: made by the scene, drawn by the 2D egg, handed to the 3D renderer.
namespace vd::mascot
{
/** floor(v + 0.5), the rounding every scene and egg formula uses. */
inline int nearest (double v) { return (int) std::floor (v + 0.5); }
/** v limited to 0..1. */
inline double clamp01 (double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

struct EggSt
{
    int walk = 0;              // walking weight, 0 or 1
    int look = 0;              // gaze: -1 left, 0 ahead, 1 right
    int open = 0;              // mouth opening 0..3
    int cheek = 0;             // blush 0 or 1
    int big = 0;               // puffed-up body 0 or 1
    int squat = 0;             // squash 0..3
    int mood = 0;              // 0 none, 1 happy, 2 strain
    std::optional<int> hold;   // height at which the arms hold the sample
    bool holding = false;      // the sample is in the egg's arms

    bool operator== (const EggSt& o) const
    {
        return walk == o.walk && look == o.look && open == o.open && cheek == o.cheek && big == o.big
               && squat == o.squat && mood == o.mood && hold == o.hold && holding == o.holding;
    }
};

constexpr int moodNone = 0, moodHappy = 1, moodStrain = 2;

/** A fresh pose from (name, value) pairs applied in order: "walk", "look", "open", "cheek", "big",
    "squat" take the value, "happy" / "strain" set the mood (value ignored), "hold" sets the hold;
    unknown names are ignored. */
EggSt makePose (std::initializer_list<std::pair<const char*, int>> fields);

/** The forced hold of "VD_EGG_HOLD" (empty text: the pose unchanged): hold = its integer value, open 1,
    mood none; holding is left as it is. */
EggSt withHoldOverride (EggSt pose, const char* holdText);

} // namespace vd::mascot
