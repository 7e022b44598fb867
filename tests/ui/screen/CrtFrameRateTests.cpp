/*
 * Checks what counts as movement on the screen, and which frame rate and timer interval follow.
 * The first two tests start from a state at rest, apply a case's changes and ask somethingMoves or
 * chooseFrameRate. The time is passed in as a fixed number, so the results do not depend on a real
 * clock.
 */
#include <gtest/gtest.h>

#include "ui/screen/CrtFrameRate.h"

using namespace vd::crt;

namespace
{
constexpr double kNow = 100.0;

// The last activity lies ten seconds back, far past the roughly half a second for which a mouse
// move counts; everything else keeps its default.
FrameActivity still()
{
    FrameActivity a;
    a.lastActivity = kNow - 10.0;
    return a;
}
} // namespace

TEST (CrtFrameRate, EachKindOfMovement)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change) (FrameActivity&);
        bool moves;
    };
    // The limits matter here: an egg 0.4 units from its target rests, a toast is over at the very
    // moment toastUntil names, and dragHit 0 is already a held knob.
    const Case cases[] = {
        { "nothing", [] (FrameActivity&) {}, false },
        { "transcribing", [] (FrameActivity& a) { a.transcribing = true; }, true },
        { "hovered", [] (FrameActivity& a) { a.hovered = 4; }, true },
        { "file over", [] (FrameActivity& a) { a.fileOver = true; }, true },
        { "knob held", [] (FrameActivity& a) { a.dragHit = 0; }, true },
        { "reaction", [] (FrameActivity& a) { a.reaction = 2; }, true },
        { "egg walking", [] (FrameActivity& a) { a.eggX = 100.0; a.eggTarget = 128.0; }, true },
        { "egg within half a unit", [] (FrameActivity& a) { a.eggX = 127.6; a.eggTarget = 128.0; }, false },
        { "toast shown", [] (FrameActivity& a) { a.toastUntil = kNow + 1.0; }, true },
        { "toast over", [] (FrameActivity& a) { a.toastUntil = kNow; }, false },
        { "job running", [] (FrameActivity& a) { a.scenario = 'B'; a.clock = 4.0; }, true },
        { "job ending", [] (FrameActivity& a) { a.scenario = 'B'; a.resultIn = true; a.clock = 12.0; }, true },
        { "job finished", [] (FrameActivity& a) { a.scenario = 'B'; a.resultIn = true; a.clock = 13.9; }, false },
        { "restored result", [] (FrameActivity& a) { a.scenario = 'D'; a.instantResult = true; }, false },
        { "forced animation", [] (FrameActivity& a) { a.forced = true; }, true },
        { "mouse moved 0.4 s ago", [] (FrameActivity& a) { a.lastActivity = kNow - 0.4; }, true },
        { "mouse moved 0.6 s ago", [] (FrameActivity& a) { a.lastActivity = kNow - 0.6; }, false },
    };
    for (const auto& c : cases)
    {
        auto a = still();
        c.change (a);
        EXPECT_EQ (somethingMoves (a, kNow), c.moves) << c.what;
    }
}

TEST (CrtFrameRate, RateTable)
{
    struct Case
    {
        const char* what;
        bool eco, moving, mouseRecent, knobHeld;
        int pref, rate;
    };
    // A preference of 45 still gives 30. In eco mode the preference has no effect in these cases:
    // movement alone stays at 15, and only the mouse or a held knob raises it to 30.
    const Case cases[] = {
        { "still", false, false, false, false, 30, 20 },
        { "still, 60 preferred", false, false, false, false, 60, 20 },
        { "moving", false, true, false, false, 30, 30 },
        { "moving, 60 preferred", false, true, false, false, 60, 60 },
        { "moving, 45 preferred", false, true, false, false, 45, 30 },
        { "eco still", true, false, false, false, 60, 15 },
        { "eco while something moves", true, true, false, false, 60, 15 },
        { "eco mouse moved", true, false, true, false, 60, 30 },
        { "eco knob held, mouse resting", true, false, false, true, 30, 30 },
    };
    for (const auto& c : cases)
    {
        auto a = still();
        if (c.moving)
            a.transcribing = true;
        if (c.mouseRecent)
            a.lastActivity = kNow - 0.1;
        if (c.knobHeld)
            a.dragHit = 3;
        EXPECT_EQ (chooseFrameRate (a, kNow, c.eco, c.pref), c.rate) << c.what;
    }
}

// Whole milliseconds, rounded down: 1000 / 15 = 66.7 gives 66. At 5000 the division would give 0,
// so the interval is held at 1.
TEST (CrtFrameRate, TimerIntervals)
{
    EXPECT_EQ (frameIntervalMs (15), 66);
    EXPECT_EQ (frameIntervalMs (20), 50);
    EXPECT_EQ (frameIntervalMs (30), 33);
    EXPECT_EQ (frameIntervalMs (60), 16);
    EXPECT_EQ (frameIntervalMs (5000), 1);
}
