/*
 * Runs the staging of a frame in a fixed order: the job or the idle stage first, then walking, and
 * last the queued closures. The closures wait so that captions, icons and props follow the egg's
 * final place, whatever stage moved it. They hold a pointer or reference to the Stage, so they
 * must be resolved before stageScene returns.
 */
#include "mascot/SceneScript.h"

#include <cmath>

namespace vd::mascot
{
const std::array<const char*, 6> kReact { "jump", "giggle", "love", "surprise", "boing", "dance" };

std::vector<int> familyList (std::uint32_t mask)
{
    std::vector<int> list;
    for (int f = 0; f < 8; ++f)
        if ((mask >> f) & 1u)
            list.push_back (f);
    if (list.empty())
        list = { 0, 3, 2, 4 };
    return list;
}

char sceneLetter (const juce::String& force, char scenario)
{
    return force.isNotEmpty() ? (char) force[0] : scenario;
}

std::uint32_t Stage::familyColour (int entry) const
{
    const auto& f = in.families;
    if (f.empty())
        return vd::palette::FAM[0];
    // Entries wrap around: with four families, entry 5 takes the second one.
    return vd::palette::FAM[(size_t) f[(size_t) entry % f.size()]];
}

void Stage::eggCaption (const juce::String& text, std::uint32_t colour)
{
    after.push_back ([this, text, colour] (std::vector<Draw>& out) {
        // The width is measured and x is read when the closure runs, not when the caption is
        // queued.
        out.push_back (textOf (text, nearest (x + 25.0 - std::ceil (measure (text)) / 2.0), 62, colour));
    });
}

void Stage::fixedCaption (const juce::String& text, double cx, double cy, std::uint32_t colour, int size)
{
    after.push_back ([text, cx, cy, colour, size] (std::vector<Draw>& out) { out.push_back (textOf (text, cx, cy, colour, size)); });
}

void Stage::reactionProp (std::function<void (int, int, std::vector<Draw>&)> prop)
{
    after.push_back ([this, prop] (std::vector<Draw>& out) { prop (nearest (x), 74 + offset, out); });
}

void Stage::icon (double y, double age, double scale, bool showName)
{
    after.push_back ([this, y, age, scale, showName] (std::vector<Draw>& out) {
        auto d = drawOf (Draw::icon, x + 16.0, y);
        d.a = age;
        d.b = scale;
        d.flag = showName;
        out.push_back (d);
    });
}

SceneResult stageScene (const SceneInput& in, SceneState& state, const Measure& measure)
{
    Stage s { in, state, measure };
    if (in.clock)
        stageJob (s);
    else
        stageIdle (s);
    // During a job, walking waits until 10.6, after the last scripted walk has ended at 10.4, so
    // the two do not compete for x.
    if (! in.clock || *in.clock >= 10.6)
        stageWalking (s);

    SceneResult r;
    r.x = s.x;
    r.offset = s.offset;
    r.pose = s.pose;
    r.under = std::move (s.under);
    // Runs in queue order, so what was queued later is drawn on top.
    for (auto& deferred : s.after)
        deferred (r.over);
    return r;
}
} // namespace vd::mascot
