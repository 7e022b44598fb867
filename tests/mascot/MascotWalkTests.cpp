/*
 * Steps stageScene through hand-picked times and checks what one frame leaves for the next: the
 * egg's position and target, the running reaction and the icon's age. The Idle fixture holds
 * input, state and the last result. Tests write to the input and state between frames, then read
 * positions from the state and poses and props from the result. Frames build on each other, so the
 * order of the calls and the gaps between their times are part of each expectation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mascot/SceneScript.h"
#include "ui/pixel/Palette.h"

using namespace vd::mascot;

// Idle staging, free walking and the reactions: the screen's state carried from frame to frame.
namespace
{
// Four units a character less the last gap, times 1.25. Captions centred with it depend on this:
// "HOP!" is (16 - 1) x 1.25 = 18.75 wide.
const Measure bitmapWidth = [] (const juce::String& s) { return (4.0f * (float) s.length() - 1.0f) * 1.25f; };

struct Idle
{
    SceneInput in;
    SceneState state;
    // Overwritten by every at(), so a pointer from text() or find() holds only until the next
    // frame.
    SceneResult r;

    Idle()
    {
        // The colour checks compare with the palette tables, so each fixture selects its palette
        // first.
        vd::palette::selectLivePalette (0);
        in.families = familyList (0);
        in.t = 100.5;  // floor(t) mod 3 = 1: no idle smile
    }
    SceneResult& at (double t)
    {
        in.t = t;
        r = stageScene (in, state, bitmapWidth);
        return r;
    }
    // Returns the first match in drawing order, or null when nothing carries that label.
    const Draw* text (const juce::String& label) const
    {
        for (const auto& d : r.over)
            if (d.kind == Draw::text && d.label == label)
                return &d;
        return nullptr;
    }
    const Draw* find (Draw::Kind kind) const
    {
        for (const auto& d : r.over)
            if (d.kind == kind)
                return &d;
        return nullptr;
    }
};
} // namespace

TEST (MascotWalk, TheEggWalksToTheClickWithinItsBounds)
{
    Idle s;
    s.at (100.5);
    ASSERT_TRUE (s.state.eggX.has_value());
    EXPECT_EQ (*s.state.eggX, 128) << "the first free frame starts from the scripted place";
    EXPECT_EQ (s.state.eggTarget, 128);

    // 368 lies beyond the right bound, so the frame must also pull the stored target back to 262,
    // not just stop the egg there.
    s.state.eggTarget = 400 - 32;  // a click far right
    s.at (100.52);                 // 0.02 s at 80 units a second
    EXPECT_EQ (s.state.eggTarget, 262);
    EXPECT_NEAR (*s.state.eggX, 129.6, 1e-9);
    EXPECT_EQ (s.r.pose, makePose ({ { "walk", 1 }, { "happy", 1 }, { "look", 1 } }));

    // The 29.98 s gap counts as 0.05 s: 129.6 + 0.05 x 80 = 133.6. Without the cap the egg would
    // jump after a stall.
    s.at (130.0);  // a long pause moves at most 0.05 s worth
    EXPECT_NEAR (*s.state.eggX, 133.6, 1e-9);
    s.state.hurry = true;
    s.at (131.0);
    // The same capped 0.05 s now covers 9.5 units, so hurrying means 190 units a second.
    EXPECT_NEAR (*s.state.eggX, 143.1, 1e-9);

    s.state.eggTarget = -100;  // idle, the egg may go to -4 but no further
    s.at (131.02);
    EXPECT_EQ (s.state.eggTarget, -4);
    EXPECT_EQ (s.r.pose.look, -1);

    // One unit short of the target, less than the step for 0.02 s, so the egg must land exactly on
    // -4 and not overshoot.
    s.state.eggX = -3.0;
    s.at (131.04);  // arrives: within one step
    EXPECT_EQ (*s.state.eggX, -4);
    EXPECT_FALSE (s.state.hurry) << "arriving clears the hurry";
    EXPECT_EQ (s.r.pose.walk, 0);
    EXPECT_EQ (s.r.x, -4);
}

TEST (MascotWalk, AfterAJobTheEggStaysRightOf254)
{
    Idle s;
    s.in.letter = 'A';
    s.in.clock = 12.0;
    // Left of the bound that applies after a job, so the frame raises it to 254.
    s.state.eggTarget = 100;
    s.at (50.0);
    EXPECT_EQ (*s.state.eggX, 254) << "the walk-off's end";
    EXPECT_EQ (s.state.eggTarget, 254);
    s.state.eggX = 128.0;  // left from before the job: held 60 units short of the bound
    s.at (50.02);
    // 254 - 60 = 194 is the furthest back the egg may be; the 0.02 s step of 1.6 is added after
    // that.
    EXPECT_NEAR (*s.state.eggX, 194 + 1.6, 1e-9);
}

TEST (MascotWalk, TheEggLooksTowardTheMouseOnceArrived)
{
    Idle s;
    s.in.mouseInside = true;
    struct Case
    {
        float mouseX;
        int look;
    };
    // The egg's centre on screen is 7 + 128 + 25 = 160; one step of look per 30 units, from 15 on.
    for (const auto& c : { Case { 160, 0 }, Case { 174, 0 }, Case { 176, 1 }, Case { 300, 1 }, Case { 144, -1 }, Case { 10, -1 } })
    {
        s.in.mouseX = c.mouseX;
        // The time repeats, so the egg stays at 128 and only the mouse changes. At 176 the
        // distance is 16, and 16 / 30 rounds to 1; at 300 it would round to 5 but is held at 1.
        s.at (100.5);
        EXPECT_EQ (s.r.pose.look, c.look) << c.mouseX;
    }
    s.in.mouseX = 160;  // at floor(t) mod 3 = 0 the idle smile, which looking at the mouse removes
    EXPECT_EQ (s.at (102.5).pose.mood, moodNone);
    s.in.mouseInside = false;
    EXPECT_EQ (s.at (102.6).pose.mood, moodHappy);
}

TEST (MascotWalk, ReactionsPlayOnArrivalAndEndAfterOneSecond)
{
    Idle s;
    s.at (100.0);
    s.state.reaction = jump;
    s.state.reactionStart = 100.0;
    auto& r = s.at (100.25);  // offset -nearest(14 sin(0.4 pi)) = -13
    EXPECT_EQ (r.offset, -13);
    EXPECT_EQ (r.pose, makePose ({ { "happy", 1 }, { "open", 2 }, { "cheek", 1 } }));
    const auto* hop = s.text ("HOP!");
    ASSERT_NE (hop, nullptr);
    EXPECT_NEAR (hop->x, 128 + 25 - 9.5, 1e-9);  // ceil(4 x 4 - 1) x 1.25 = ceil(18.75) = 19
    // The label moves with the jump: the same -13 that lifts the egg is in its height.
    EXPECT_EQ (hop->y, 74 - 13 - 12);

    s.at (101.0);
    EXPECT_EQ (s.state.reaction, -1) << "one second after the click";

    // A reaction started while the egg walks waits; a long walk swallows it.
    s.state.eggTarget = 250;
    s.state.reaction = love;
    s.state.reactionStart = 101.0;
    s.at (101.02);
    EXPECT_EQ (s.state.reaction, love);
    EXPECT_EQ (s.find (Draw::heart), nullptr);
    // Puts the egg at its target 1.5 s after the click, past the one second a reaction lasts, so
    // it ends without ever drawing a heart.
    s.state.eggX = 250.0;
    s.at (102.5);
    EXPECT_EQ (s.state.reaction, -1);
    EXPECT_EQ (s.find (Draw::heart), nullptr);
}

TEST (MascotWalk, ReactionPropsAndPoses)
{
    Idle s;
    s.at (100.0);
    // Keeps the clock at 200 and moves the start back instead, so terms that use the absolute
    // time, such as the hearts' sway, have one known value. It returns a copy, but s.r holds the
    // same frame.
    auto start = [&] (int reaction, double e) {
        s.state.reaction = reaction;
        s.state.reactionStart = 200.0 - e;
        return s.at (200.0);
    };
    {
        // The third heart would start at 0.3 s, so its rise is held at 0 and not allowed to go
        // negative.
        start (love, 0.2);  // hearts rise 26 a second, 0.15 s apart: 5.2, 1.3, 0
        std::vector<const Draw*> hearts;
        for (const auto& d : s.r.over)
            if (d.kind == Draw::heart)
                hearts.push_back (&d);
        ASSERT_EQ (hearts.size(), 3u);
        EXPECT_EQ (hearts[0]->y, nearest (72 - 5.2));
        EXPECT_EQ (hearts[1]->y, nearest (72 - 1.3));
        EXPECT_EQ (hearts[2]->y, 72);
        EXPECT_EQ (hearts[0]->x, nearest (136 + 2 * std::sin (1200.0)));
        EXPECT_EQ (hearts[1]->colour, 0xffff8ac4u);
    }
    {
        start (surprise, 0.1);
        EXPECT_EQ (s.r.offset, -3);
        const auto* q = s.text ("!?");
        ASSERT_NE (q, nullptr);
        EXPECT_EQ (q->size, 2);
        EXPECT_EQ (q->x, 149);
        EXPECT_EQ (q->y, 59);
        start (surprise, 0.2);
        EXPECT_EQ (s.r.offset, 0);
    }
    {
        start (boing, 0.125);  // s = |sin(pi / 2)| = 1
        EXPECT_EQ (s.r.pose.squat, 3);
        EXPECT_EQ (s.r.offset, -4);
        ASSERT_NE (s.text ("BOING"), nullptr);
        EXPECT_EQ (s.text ("BOING")->colour, 0xff40d040u);
    }
    {
        // With a single family the colour no longer depends on how notes are given families.
        s.in.families = { 5 };  // one family: every dancing note alike
        start (dance, 0.5);
        std::vector<const Draw*> notes;
        for (const auto& d : s.r.over)
            if (d.kind == Draw::note)
                notes.push_back (&d);
        ASSERT_EQ (notes.size(), 3u);
        for (auto* n : notes)
            EXPECT_EQ (n->colour, vd::palette::FAM[5]);
        // fmod(0.75 + 0.33, 1) = 0.08: note 1 at b + 10 - 1.92
        EXPECT_EQ (notes[1]->y, nearest (84 - 24 * 0.08));
        EXPECT_EQ (s.r.pose.walk, 1);
    }
    {
        start (giggle, 0.3);  // floor(25 x 200) even: one unit left
        EXPECT_EQ (s.r.x, 127);
        EXPECT_NE (s.text ("HIHI!"), nullptr);
    }
}

TEST (MascotWalk, ForcedReactionFromTheForcedString)
{
    Idle s;
    s.in.letter = 'Z';
    s.in.clock = 12.0;
    s.in.force = "Z:13.2,react=boing:0.25";
    // Standing on its target, the egg has no walk to finish, so the forced reaction can play in
    // this very frame.
    s.state.eggX = 254.0;
    s.state.eggTarget = 254.0;
    s.at (300.0);
    EXPECT_EQ (s.state.reaction, boing);
    EXPECT_NEAR (s.state.reactionStart, 299.75, 1e-9);
    EXPECT_EQ (s.r.offset, 0) << "e = 0.25: sin(pi) = 0";
    s.in.force = "Z:13.2,react=dan";
    // Cleared because the boing of the frame before would otherwise still be stored and hide the
    // result.
    s.state.reaction = -1;
    s.at (300.1);
    EXPECT_EQ (s.state.reaction, -1) << "an unknown name forces nothing";

    // An exponent no int holds overflowed the framework's reader; here it is zero seconds ago.
    s.in.force = "Z:13.2,react=boing:1e-99999999999";
    s.at (300.2);
    EXPECT_EQ (s.state.reaction, boing);
    EXPECT_EQ (s.state.reactionStart, 300.2);
}

TEST (MascotWalk, IdleCaptionsAndTheSampleIcon)
{
    Idle s;
    // Takes the first text drawn and does not check for null, so it needs a frame that has a
    // caption.
    auto caption = [&] { return s.find (Draw::text)->label; };
    s.at (100.5);
    EXPECT_EQ (caption(), "DROP A SAMPLE");
    EXPECT_EQ (s.find (Draw::icon), nullptr);

    s.in.sampleLoaded = true;
    s.in.sampleName = "Loop";
    s.at (100.5);
    EXPECT_EQ (caption(), "PRESS TRANSCRIBE");
    EXPECT_EQ (s.state.iconName, "Loop");
    EXPECT_EQ (s.state.iconSince, 100.5);
    s.at (101.0);
    const auto* icon = s.find (Draw::icon);
    ASSERT_NE (icon, nullptr);
    EXPECT_NEAR (icon->a, 0.5, 1e-9) << "age since the name was first shown";
    EXPECT_NEAR (icon->y, 22 + 2.5 * std::sin (202.0), 1e-9);
    EXPECT_EQ (icon->x, 144);
    EXPECT_TRUE (icon->flag);
    // Snapping gives a fixed age of 5, whatever time has passed since the name appeared.
    s.in.snapIcon = true;
    s.at (101.0);
    EXPECT_EQ (s.find (Draw::icon)->a, 5.0);

    s.in.fileOver = true;
    s.at (101.5);
    EXPECT_EQ (caption(), "DROP IT!");
    EXPECT_EQ (s.find (Draw::text)->colour, vd::palette::P[16]);
    EXPECT_EQ (s.find (Draw::icon), nullptr) << "a file dragged over hides the icon";
    EXPECT_EQ (s.r.pose.open, 3);

    s.in.fileOver = false;
    // The sample is still loaded and no file is over the window, so the raw notes alone hide the
    // icon.
    s.in.hasRawNotes = true;
    s.at (102.0);
    EXPECT_EQ (s.find (Draw::icon), nullptr);
}
