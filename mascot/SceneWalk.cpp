/*
 * Two stage functions work on one Stage. stageIdle chooses mood, caption and sample icon;
 * stageWalking moves the egg towards its target and may then put a walking, looking or reaction
 * pose over the one already set. Position, target, hurry flag and running reaction stay in s.state
 * between frames, while s.x, s.pose and s.offset are written for the frame at hand. Motion follows
 * the clock s.in.t, so a reaction's picture depends on the seconds since reactionStart and not on
 * the number of frames.
 */
#include "mascot/SceneScript.h"

#include "core/input/OutsideNumbers.h"

#include <algorithm>
#include <cmath>

// Without a job (or once its ending is over) the egg idles, walks to where the user clicked, looks
// at the mouse and plays the reactions of the TOXIC EGG click.
namespace vd::mascot
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Testing for != 0 also covers negative values, whose remainder is -1: -0.5 floors to -1 and
// counts as odd. odd (12.0 * now) changes its answer 12 times a second.
bool odd (double v) { return ((long long) std::floor (v)) % 2 != 0; }

/** A reaction word centred over the egg, 12 units above its drawn position. */
void centredWord (Stage& s, const juce::String& word, std::uint32_t colour)
{
    // The lambda holds s by reference, so the stage must outlive it; word and colour are copies. A
    // word 21 wide starts at a + 14.5, which puts its middle at a + 25.
    s.reactionProp ([&s, word, colour] (int a, int b, std::vector<Draw>& out) {
        out.push_back (textOf (word, a + 25.0 - std::ceil (s.measure (word)) / 2.0, b - 12.0, colour));
    });
}

/** The forced reaction of "react=<name>[:<seconds ago>]" in the forced string. */
void forceReaction (Stage& s, double now)
{
    const auto& force = s.in.force;
    // A running reaction is left alone. Once playReaction has cleared it, a string that still
    // holds "react=" starts it again on a later frame.
    if (! force.contains ("react=") || s.state.reaction >= 0)
        return;
    const auto text = force.fromFirstOccurrenceOf ("react=", false, false);
    const double ago = text.containsChar (':') ? vd::readOutsideDouble (text.fromFirstOccurrenceOf (":", false, false)) : 0.0;
    // The index becomes the reaction number that playReaction switches on, so the order of kReact
    // must agree with those constants. The loop goes on after a match: if two names fit the start
    // of the text, the later one wins.
    for (int i = 0; i < (int) kReact.size(); ++i)
        if (text.startsWith (kReact[(size_t) i]))
        {
            s.state.reaction = i;
            // Dating the start back lets a still picture show the middle of a reaction: 0.3
            // seconds ago gives e = 0.3 on this very frame.
            s.state.reactionStart = now - ago;
        }
}

void playReaction (Stage& s, double now)
{
    const double e = now - s.state.reactionStart;
    if (e >= 1.0)
    {
        s.state.reaction = -1;
        return;
    }
    switch (s.state.reaction)
    {
        case jump:
            s.pose = makePose ({ { "happy", 1 }, { "open", e < 0.4 ? 2 : 0 }, { "cheek", 1 } });
            // Half a sine wave: 0 at the start, 14 units at e = 0.3125 and 0 again at 0.625. The
            // min holds it there; without it the sine would turn negative and push the egg to the
            // other side of its resting place.
            s.offset = -nearest (14.0 * std::sin (pi * std::min (1.6 * e, 1.0)));
            if (e < 0.5)
                centredWord (s, "HOP!", s.slot (16));
            break;
        case giggle:
            s.pose = makePose ({ { "happy", 1 }, { "cheek", 1 }, { "open", odd (12.0 * now) ? 1 : 0 } });
            // The shake touches s.x only. stageWalking keeps the true position in state.eggX and
            // sets s.x from it each frame, so the shakes don't add up.
            s.x += odd (25.0 * now) ? 1 : -1;
            centredWord (s, "HIHI!", 0xffff8ac4u);
            break;
        case love:
            s.pose = makePose ({ { "happy", 1 }, { "cheek", 1 } });
            s.reactionProp ([e, now] (int a, int b, std::vector<Draw>& out) {
                const std::uint32_t colours[] { 0xffff4fb8u, 0xffff8ac4u, 0xffff4fb8u };
                // Heart k waits 0.15 * k seconds at the bottom, held there by the max. At e = 0.5
                // the first has risen 13 units and the third 5.2.
                for (int k = 0; k < 3; ++k)
                    out.push_back (drawOf (Draw::heart, nearest (a + 8 + 13 * k + 2.0 * std::sin (6.0 * now + k)),
                                           nearest (b - 2 - 26.0 * std::max (e - 0.15 * k, 0.0)), colours[k]));
            });
            break;
        case surprise:
            s.pose = makePose ({ { "open", 3 }, { "look", 0 } });
            if (e < 0.15)
                s.offset = -3;
            s.reactionProp ([&s] (int a, int b, std::vector<Draw>& out) {
                out.push_back (textOf ("!?", a + 21, b - 12, s.slot (16), 2));
            });
            break;
        case boing:
        {
            // The absolute sine touches 0 at every quarter second, which makes four bounces in the
            // reaction's one second. Squat and lift share it and peak together, first at e =
            // 0.125.
            const double sn = std::abs (std::sin (4.0 * pi * e));
            s.pose = makePose ({ { "squat", nearest (3.0 * sn) }, { "happy", 1 }, { "cheek", 1 } });
            s.offset = -nearest (4.0 * sn);
            centredWord (s, "BOING", 0xff40d040u);
            break;
        }
        case dance:
            s.pose = makePose ({ { "walk", 1 }, { "happy", 1 }, { "cheek", 1 }, { "look", odd (4.0 * now) ? 1 : -1 } });
            s.x += nearest (2.0 * std::sin (8.0 * now));
            s.reactionProp ([&s, e, now] (int a, int b, std::vector<Draw>& out) {
                // The phases spread the notes over the climb. Each rises 24 units in two thirds of
                // a second, then fmod drops it back to the bottom.
                const double phase[] { 0.0, 0.33, 0.66 };
                for (int k = 0; k < 3; ++k)
                    out.push_back (drawOf (Draw::note, nearest (a + 4 + 16 * k + 3.0 * std::sin (5.0 * now + 2 * k)),
                                           nearest (b + 10 - 24.0 * std::fmod (1.5 * e + phase[k], 1.0)),
                                           s.familyColour (k + 1)));
            });
            break;
        default: s.state.reaction = -1; break;
    }
}
} // namespace

void stageIdle (Stage& s)
{
    const auto& in = s.in;
    const double now = in.t;
    s.pose.mood = ((long long) std::floor (in.t)) % 3 == 0 ? moodHappy : moodNone;
    if (in.fileOver)
    {
        s.pose = makePose ({ { "open", 3 } });
        s.eggCaption ("DROP IT!", s.slot (16));
    }
    else
    {
        s.eggCaption (in.sampleLoaded ? "PRESS TRANSCRIBE" : "DROP A SAMPLE", 0xff8fe9ffu);
    }
    if (in.sampleLoaded && ! in.hasRawNotes && ! in.fileOver)
    {
        // The icon's age counts from the frame on which a new sample name is first seen. Loading a
        // sample of the same name again doesn't restart it.
        if (in.sampleName != s.state.iconName)
        {
            s.state.iconName = in.sampleName;
            s.state.iconSince = now;
        }
        s.icon (22.0 + 2.5 * std::sin (2.0 * in.t), in.snapIcon ? 5.0 : now - s.state.iconSince, 1.0, true);
    }
}

void stageWalking (Stage& s)
{
    auto& st = s.state;
    const double now = s.in.t;
    const double low = s.in.clock ? 254.0 : -4.0;
    if (! st.eggX)
        st.eggX = st.eggTarget = s.x;
    // Only the target is held to the visible limits; the position below may lie up to 60 units
    // further left, so the egg can walk in from there. With the clock shown the target has just
    // 254 to 262.
    st.eggTarget = std::clamp (st.eggTarget, low, 262.0);
    double x = std::clamp (*st.eggX, low - 60.0, 262.0);

    const double dt = st.lastWalkStep > 0.0 ? now - st.lastWalkStep : 0.0;
    st.lastWalkStep = now;
    // The cap on dt keeps a long gap between frames from becoming a leap: at most 4 units in a
    // step, or 9.5 in a hurry.
    const double step = std::min (dt, 0.05) * (st.hurry ? 190.0 : 80.0);
    const double target = st.eggTarget, dx = target - x;
    // Landing exactly on the target when it is less than a step away prevents overshooting and
    // swinging around it.
    if (std::abs (dx) < step)
        x = target;
    else
        x += dx > 0.0 ? step : -step;
    st.eggX = x;
    s.x = x;

    if (std::abs (target - x) > 0.5)
    {
        s.pose = makePose ({ { "walk", 1 }, { "happy", 1 }, { "look", dx > 0.0 ? 1 : -1 } });
    }
    else
    {
        st.hurry = false;
        if (s.in.mouseInside && st.reaction < 0 && ! s.in.fileOver)
        {
            s.pose.mood = moodNone;
            // The distance from the egg's middle (x + 25) is divided by 30 and clamped: 20 units
            // to the right give 0.67, so the egg looks right, while 10 units give 0.33 and it
            // looks straight ahead.
            s.pose.look = std::clamp (nearest ((s.in.mouseX - 7.0 - x - 25.0) / 30.0), -1, 1);
        }
    }

    forceReaction (s, now);
    // A reaction waits until the egg has arrived, and comes last so that its pose replaces the
    // others. reactionStart isn't moved here, so time spent walking counts towards its second.
    if (std::abs (target - x) <= 0.5 && st.reaction >= 0)
        playReaction (s, now);
}
} // namespace vd::mascot
