#include <benchmark/benchmark.h>

#include "mascot/Egg2D.h"
#include "mascot/SceneScript.h"

// The mascot's parts of a frame on their own: the staging of an idle frame and the 2D egg's art.
namespace
{
void stageIdleFrame (benchmark::State& state)
{
    vd::mascot::SceneInput in;
    in.t = 100.0;
    in.sampleLoaded = true;
    in.sampleName = "Loop";
    in.families = vd::mascot::familyList (0);
    vd::mascot::SceneState s;
    const vd::mascot::Measure measure = [] (const juce::String& text) { return (float) text.length() * 5.0f; };
    for (auto _ : state)
    {
        in.t += 0.033;
        benchmark::DoNotOptimize (vd::mascot::stageScene (in, s, measure));
    }
}

void paintEggArt (benchmark::State& state)
{
    vd::mascot::EggArt art;
    auto pose = vd::mascot::makePose ({ { "walk", 1 }, { "cheek", 1 }, { "open", 2 } });
    double t = 10.0;
    for (auto _ : state)
    {
        t += 0.033;
        vd::mascot::paintEgg (art, pose, (int) state.range (0), t);
        benchmark::DoNotOptimize (art.px.data());
    }
}
} // namespace

BENCHMARK (stageIdleFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintEggArt)->Arg (0)->Arg (9)->Unit (benchmark::kMicrosecond);
