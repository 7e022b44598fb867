#pragma once

#include <optional>

// How fast the screen's frame timer runs. Pure: the screen gathers its state into an
// activity record once per tick.
namespace vd::crt
{
/** The screen's state that decides whether anything on it moves. */
struct FrameActivity
{
    bool transcribing = false;
    int hovered = 0;
    bool fileOver = false;
    int dragHit = -1;
    int reaction = -1;
    std::optional<double> eggX;
    double eggTarget = 0.0;
    double toastUntil = 0.0;
    char scenario = 0;
    bool instantResult = false;
    bool resultIn = false;
    double clock = 0.0;
    bool forced = false;
    double lastActivity = 0.0;
};

/** True when the mouse moved within the last half second. */
bool mouseRecentlyMoved (const FrameActivity& a, double now);

/** True when anything on the screen is animating at time now (seconds). */
bool somethingMoves (const FrameActivity& a, double now);

/** Frames per second: eco mode 30 while the mouse moved or a knob is held, else 15; otherwise
    the "fps" preference (60 only when exactly 60, else 30) while something moves, else 20. */
int chooseFrameRate (const FrameActivity& a, double now, bool eco, int fpsPreference);

/** The timer interval for a frame rate, whole milliseconds, at least 1. */
int frameIntervalMs (int framesPerSecond);
} // namespace vd::crt
