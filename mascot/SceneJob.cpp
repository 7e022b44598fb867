/*
 * Turns the mascot clock into poses, positions and queued drawings. stageJob runs eatSample first,
 * which acts up to T = 6.0, and from then on the one ending chosen by the letter. Drawings for
 * behind the egg go straight into the under list, while those that must follow the egg are queued
 * as closures and read its x later. Nothing is remembered between frames here; the frame time only
 * drives shakes, wobbles and flickers, so T alone decides which step is shown.
 */
#include "mascot/SceneScript.h"

#include <algorithm>
#include <cmath>

// The job script: the egg eats the sample (grab and chew), then one of five endings brings out the
// notes. Every frame is a function of the mascot clock T, the scenario letter and the frame time.
namespace vd::mascot
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr std::uint32_t cyan = 0xff8fe9ffu;

// Compares with 0 rather than 1 because the remainder of a negative odd number is -1.
bool odd (double v) { return ((long long) std::floor (v)) % 2 != 0; }
// Gives 0 or 1 for negative values too: -3 % 2 is -1, plus 2 is 1, and 1 % 2 stays 1.
int floorMod2 (double v) { return (int) (((long long) std::floor (v)) % 2 + 2) % 2; }

/** Part 1: the sample is shown, falls into the mouth, is held and swallowed, then chewed. */
void eatSample (Stage& s, double T)
{
    const double t = s.in.t;
    if (T < 1.0)
    {
        s.pose = makePose ({ { "look", 0 }, { "open", 1 } });
        s.eggCaption ("MIAM?", cyan);
        // The icon bobs around y 22 and makes one hop of 3 units in the first quarter second; the
        // min then holds the sine at pi, which is 0. Age 5.0 is past both the hiding time and the
        // bounce of a new icon, so neither shows during the job.
        s.icon (22.0 + 2.5 * std::sin (2.0 * t) - 3.0 * std::sin (pi * std::min (4.0 * T, 1.0)), 5.0, 1.0, true);
    }
    else if (T < 1.8)
    {
        s.pose = makePose ({ { "open", 1 } });
        const double a = clamp01 ((T - 1.0) / 0.8);
        // Squaring a makes the fall speed up: at T = 1.4, a is 0.5, y is 42.5 and the scale is
        // 0.9. It ends at y 104 and scale 0.8, where the hold step takes over.
        s.icon (22.0 + 82.0 * a * a, 5.0, 1.0 - 0.2 * a, false);
    }
    else if (T < 2.5)
    {
        s.pose = makePose ({ { "hold", T < 1.95 ? 43 : 41 } });
        s.pose.holding = true;
        // The icon's y is the hold value plus 63 (43 gives 106, 41 gives 104), the same relation
        // as in the swallowing step. Change the pose and the icon together or they come apart.
        s.icon (T < 1.95 ? 106.0 : 104.0, 5.0, 0.8, false);
    }
    else if (T < 3.2)
    {
        const double b = clamp01 ((T - 2.5) / 0.7);
        const int hold = nearest (41.0 - 14.0 * b);
        s.pose = makePose ({ { "hold", hold }, { "open", b > 0.3 ? 3 : 1 } });
        s.pose.holding = true;
        // The icon keeps its size for the first quarter of the swallow and then shrinks to
        // nothing. At b = 0.5 the hold is 34, so y is 97, q is 1/3 and the scale about 0.53.
        const double q = (b - 0.25) / 0.75;
        const double scale = q < 0.0 ? 0.8 : (q > 1.0 ? 0.0 : 0.8 * (1.0 - q));
        s.icon (hold + 63.0, 5.0, scale, false);
    }
    else if (T < 6.0)
    {
        s.pose = makePose ({ { "open", nearest (2.0 * std::abs (std::sin (9.0 * t))) }, { "cheek", 1 }, { "happy", 1 } });
        // Reported progress wins when it is not negative; otherwise the meter is filled by time
        // and reaches 100% at T = 6.0, when the ending starts. At T = 4.6 it shows 50%.
        const double p = s.in.progress >= 0.0 ? s.in.progress : clamp01 ((T - 3.2) / 2.8);
        // Captures the stage by reference to read the final x, so the closure must run while the
        // stage is alive; p is copied because it is local to this branch.
        s.after.push_back ([&s, p] (std::vector<Draw>& out) {
            out.push_back (drawOf (Draw::chewMeter, s.x));
            out.back().a = p;
        });
    }

    // Scenario C lets the sample drop slowly into the open mouth instead of grabbing it.
    if (s.in.letter == 'C' && T >= 1.0 && T < 3.2)
    {
        if (T < 2.2)
        {
            s.pose = makePose ({ { "open", 3 }, { "look", 0 } });
            // The steps above have already queued their own icon for this frame; clearing the
            // queue leaves just the falling one.
            s.after.clear();
            const double a = clamp01 ((T - 1.0) / 1.2);
            // Passed on as the icon's scale: full size up to a = 0.7, then down to zero at a = 1,
            // for example 0.5 at a = 0.85.
            const double fade = a <= 0.7 ? 1.0 : 1.0 - (a - 0.7) / 0.3;
            s.icon (22.0 + 71.0 * a * a, 5.0, fade, false);
        }
        else
        {
            s.pose = makePose ({ { "cheek", 1 }, { "happy", 1 }, { "open", 0 } });
        }
    }
}

/** The egg walks from 128 to 254 between s and s + d, happy on the way. */
void walkOff (Stage& st, double T, double s, double d)
{
    // Clamping puts the egg at 128 before the walk and leaves it at 254 afterwards; halfway it
    // stands at 191. The walking pose replaces the current one, so call this after the ending has
    // set its own pose.
    const double a = clamp01 ((T - s) / d);
    st.x = 128 + nearest (126.0 * a);
    if (a > 0.0 && a < 1.0)
        st.pose = makePose ({ { "walk", 1 }, { "happy", 1 } });
}

void drawRoll (Stage& s, double reveal)
{
    s.under.push_back (drawOf (Draw::roll));
    s.under.back().a = reveal;
}

void drawPoop (Stage& s, double x, std::uint32_t colour) { s.under.push_back (drawOf (Draw::poop, x, 0, colour)); }

void drawSquare (Stage& s, double x, double y, std::uint32_t colour)
{
    s.under.push_back (drawOf (Draw::rect, x, y, colour));
    s.under.back().w = s.under.back().h = 2;
}

void strainAndPoop (Stage& s, double T)
{
    const double t = s.in.t;
    if (T < 7.2)
    {
        s.pose = makePose ({ { "strain", 1 }, { "squat", floorMod2 (20.0 * t) }, { "cheek", 1 } });
        // The egg jumps between 127 and 129, 25 times a second, around its resting place.
        s.x = odd (25.0 * t) ? 129 : 127;
        s.fixedCaption ("HNNNG...", 176, 78, cyan);
    }
    else
    {
        s.pose = makePose ({ { "happy", 1 } });
        walkOff (s, T, 7.2, 0.8);
    }

    if (s.in.letter == 'A')
    {
        // One value drives both sides: the roll fades in from T = 9.0 while the poop stays, and
        // the poop goes at 10.5 when the roll is fully shown.
        const double r = clamp01 ((T - 9.0) / 1.5);
        if (r < 1.0)
            drawPoop (s, 114, 0xffa03affu);
        if (T < 7.8)
            s.fixedCaption ("PLOP!", 112, 105, cyan);
        if (r > 0.0)
            drawRoll (s, r);
        if (T > 9.6 && T < 13.0)
            s.fixedCaption (juce::String::charToString ((juce::juce_wchar) 0x2191) + " DRAG ME", 8, 122, s.slot (18));
    }
    else
    {
        const double r = clamp01 ((T - 9.0) / 1.2);
        const int n = std::min ((int) s.in.families.size(), 4);
        // Up to four poops, one per family, appear at 7.2, 7.55, 7.9 and 8.25, each 20 units left
        // of the last. From 9.0 the row slides left by 40: the second is at 92, and at 72 when r
        // is 0.5. The roll begins to appear at 10.0, just before they go at 10.2.
        for (int j = 0; j < n; ++j)
            if (T >= 7.2 + 0.35 * j && r < 1.0)
                drawPoop (s, nearest (112.0 - 20.0 * j - 40.0 * r), s.familyColour (j));
        const double reveal = clamp01 (T - 10.0);
        if (reveal > 0.0)
            drawRoll (s, reveal);
    }
}

void layLittleEgg (Stage& s, double T)
{
    const double t = s.in.t;
    if (T < 7.4)
    {
        s.pose = makePose ({ { "cheek", 1 }, { "happy", 1 } });
        const int n = (int) s.in.families.size();
        // Steps through the families eight times a second; adding n keeps the index from going
        // negative. The list must not be empty since n is a divisor, and familyList falls back to
        // four entries for that case.
        const auto colour = s.familyColour ((int) (((long long) std::floor (8.0 * t)) % n + n) % n);
        s.after.push_back ([&s, colour] (std::vector<Draw>& out) { out.push_back (drawOf (Draw::glow, s.x, 0, colour)); });
        return;
    }
    s.pose = T > 8.0 ? makePose ({ { "happy", 1 } }) : makePose ({ { "strain", 1 }, { "squat", 1 } });
    const double reveal = clamp01 ((T - 9.4) / 1.2);
    if (reveal > 0.0)
        drawRoll (s, reveal);
    // Runs after the pose is set, because it replaces that pose during the walk.
    walkOff (s, T, 9.6, 0.8);
    if (T < 10.4)
    {
        // The little egg rises from 7.4 to 8.0, cracks from 9.0, and is dropped at 10.4, the
        // moment the walk ends.
        const double rise = clamp01 ((T - 7.4) / 0.6), crack = clamp01 ((T - 9.0) * 2.0);
        s.after.push_back ([rise, crack] (std::vector<Draw>& out) {
            out.push_back (drawOf (Draw::littleEgg, 114, 116));
            out.back().a = rise;
            out.back().b = crack;
        });
    }
}

/** Where a display note lands in the roll: (x0, y0) in panel units. */
std::pair<double, double> landing (const Stage& s, const vd::ShapedNote& n)
{
    // The lower bounds keep an empty sample or a roll of no height from dividing by zero. With 10
    // s of sample and a roll of 48 to 72, a note of pitch 60 starting at 5 s lands at (134.5,
    // 59.75); higher pitches land nearer the top.
    const double duration = std::max (s.in.duration, 0.01);
    const double span = std::max (1, s.in.rollHi - s.in.rollLo);
    return { n.start / duration * 243.0 + 13.0, (s.in.rollHi - n.pitch - 0.5) / span * 108.0 + 8.0 };
}

// A family outside 0..7 takes the colour at the nearer end of the table instead of reading past
// it.
std::uint32_t noteColour (const vd::ShapedNote& n) { return vd::palette::FAM[(size_t) std::clamp (n.family, 0, 7)]; }

/** The notes flying out of the mouth to their places in the roll, r 0..1 of the way. */
void flyNotes (Stage& s, double r, bool burst)
{
    if (s.in.notes == nullptr)
        return;
    const auto& notes = *s.in.notes;
    // k runs from 1 to 0 and fades the sideways wobble, so at r = 1 each square is exactly on its
    // landing place.
    const double t = s.in.t, k = 1.0 - r;
    // The cap bounds the number of squares per frame; notes after the first 160 do not fly.
    const size_t count = std::min<size_t> (160, notes.size());
    for (size_t i = 0; i < count; ++i)
    {
        const double j = (double) i;
        const auto [x0, y0] = landing (s, notes[i]);
        double x, y;
        if (burst)
        {
            // Spreads the starting columns over 148 to 158: note 1 starts at 155, note 2 at 151.
            // The arc height also varies, from 26 to 42 units, and the negative sine lifts the
            // squares upwards.
            const double c = 148 + (int) (i * 7 % 11);
            x = nearest (std::sin (2.3 * j) * 18.0 * k + (x0 - c) * r + c);
            y = nearest ((26.0 + 4.0 * (double) (i % 5)) * std::sin (-pi * r) + (y0 - 104.0) * r + 104.0);
        }
        else
        {
            x = nearest (std::sin (3.0 * j + 5.0 * t) * 6.0 * k + (x0 - 153.0) * r + 153.0);
            y = nearest ((y0 - 104.0) * r + 104.0 + 20.0 * std::sin (-pi * r));
        }
        drawSquare (s, x, y, noteColour (notes[i]));
    }
}

void burp (Stage& s, double T)
{
    if (T < 7.4)
    {
        s.pose = makePose ({ { "cheek", 1 }, { "big", clamp01 ((T - 6.0) / 1.4) > 0.5 ? 1 : 0 }, { "happy", 1 } });
        return;
    }
    s.pose = T > 8.4 ? makePose ({ { "happy", 1 } }) : makePose ({ { "open", 3 }, { "look", 0 } });
    const double r = clamp01 ((T - 7.4) / 1.2);
    // At T = 8.6 the full roll replaces the flying squares, and the egg starts to walk at the same
    // moment.
    if (r >= 1.0)
        drawRoll (s, 1.0);
    else
        flyNotes (s, r, false);
    if (T < 8.0)
        s.fixedCaption ("BUUURP!", 176, 84, 0xffff8ac4u);
    walkOff (s, T, 8.6, 0.6);
}

void burst (Stage& s, double T)
{
    const double t = s.in.t;
    if (T < 7.6)
    {
        const double a = clamp01 ((T - 6.0) / 1.6);
        s.pose = makePose ({ { "cheek", 1 }, { "big", a > 0.4 ? 1 : 0 }, { "strain", 1 }, { "squat", floorMod2 (20.0 * t) } });
        // The shake grows with the strain: at a = 0.2, m is 0 and the egg jumps between 127 and
        // 129; at a = 0.5, m is 1 and it jumps between 126 and 130.
        const int m = nearest (1.5 * a);
        s.x = odd (28.0 * t) ? 128 + m + 1 : 128 - m - 1;
        s.fixedCaption (a < 0.5 ? "HNNG..." : "HNNNNNG!!", 176, 78, cyan);
        return;
    }
    s.pose = T < 8.2 ? makePose ({ { "open", 3 }, { "happy", 1 } }) : makePose ({ { "happy", 1 } });
    walkOff (s, T, 9.2, 0.7);
    const double r = clamp01 ((T - 7.6) / 1.6);
    if (r >= 1.0)
        drawRoll (s, 1.0);
    else
        flyNotes (s, r, true);
    if (T < 8.3)
    {
        // Eight sparks, an eighth of a turn apart, on a ring that grows from radius 8 at T = 7.6
        // to 36 at 8.3.
        const double R = (T - 7.6) * 40.0 + 8.0;
        for (int i = 0; i < 8; ++i)
        {
            const double angle = i * 0.125 * 6.283;
            drawSquare (s, nearest (153.0 + R * std::cos (angle)), nearest (102.0 + R * std::sin (angle)), s.slot (15));
        }
        s.fixedCaption ("POP!", 176, 82, s.slot (15));
    }
}
} // namespace

void stageJob (Stage& s)
{
    // Needs a clock value; stageScene calls this only when there is one.
    const double T = *s.in.clock;
    eatSample (s, T);
    if (T < 6.0)
        return;
    switch (s.in.letter)
    {
        case 'A':
        case 'B': strainAndPoop (s, T); break;
        case 'C': layLittleEgg (s, T); break;
        case 'D': burp (s, T); break;
        case 'E': burst (s, T); break;
        // An unknown letter leaves the egg in its default pose at the centre and queues no roll.
        default: s.pose = EggSt {}; s.x = 128; break;
    }
}
} // namespace vd::mascot
