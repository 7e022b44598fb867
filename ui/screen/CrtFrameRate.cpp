/*
 * Picks the timer rate from a record of the screen's state: eco mode looks only at mouse and knob,
 * otherwise motion decides.
 */
#include "ui/screen/CrtFrameRate.h"

#include <algorithm>
#include <cmath>

namespace vd::crt
{
namespace
{
constexpr double kLastClock = 13.9;
}

bool mouseRecentlyMoved (const FrameActivity& a, double now) { return now - a.lastActivity < 0.5; }

bool somethingMoves (const FrameActivity& a, double now)
{
    bool walking = a.eggX.has_value() && std::abs (*a.eggX - a.eggTarget) > 0.5;
    // A job counts as moving until its result is in and its clock has reached kLastClock.
    bool jobAnimating = a.scenario != 0 && ! a.instantResult && (! a.resultIn || a.clock < kLastClock);
    return a.transcribing || a.hovered != 0 || a.fileOver || a.dragHit >= 0 || a.reaction >= 0 || walking
           || a.toastUntil > now || jobAnimating || a.forced || mouseRecentlyMoved (a, now);
}

int chooseFrameRate (const FrameActivity& a, double now, bool eco, int fpsPreference)
{
    if (eco)
        return (mouseRecentlyMoved (a, now) || a.dragHit >= 0) ? 30 : 15;
    if (somethingMoves (a, now))
        return fpsPreference == 60 ? 60 : 30;
    return 20;
}

// Whole division rounds down: 60 gives 16 ms and 30 gives 33. A rate of 0 or less is treated as 1,
// so 1000 ms.
int frameIntervalMs (int framesPerSecond) { return std::max (1, 1000 / std::max (1, framesPerSecond)); }
} // namespace vd::crt
