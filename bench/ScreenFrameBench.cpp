#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>

#include "core/processor/PluginProcessor.h"
#include "ui/screen/CrtScreen.h"

// One whole frame of the screen: the render pass (job state, canvas, chrome) and the CRT composite
// (glow rebuilt every second frame, per-pixel blend of the rows that changed), as the frame timer runs it.
namespace
{
struct ScreenRig
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile home { "vd_bench_home" };
    std::unique_ptr<VardelloProcessor> processor;
    std::unique_ptr<CrtScreen> screen;

    ScreenRig()
    {
        home.getFile().createDirectory();
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        ::setenv ("VD_EGG", "2d", 1);
        ::unsetenv ("VD_ECO");
        processor = std::make_unique<VardelloProcessor>();
        screen = std::make_unique<CrtScreen> (*processor);
    }
    ~ScreenRig()
    {
        screen.reset();
        processor.reset();
        home.getFile().deleteRecursively();
    }
};

ScreenRig& rig()
{
    static ScreenRig r;
    return r;
}

/** How the frames follow each other. */
enum Pace
{
    backToBack = 0,  // as fast as they can be made
    allNew = 1,      // every row changed since the last frame (a new palette, a page turned)
    timerPace = 2,   // 50 ms apart, as the frame timer makes them at 20 per second: what moves, moved
};

void wholeFrame (benchmark::State& state)
{
    auto& s = *rig().screen;
    s.setUiInt ("pixels", (int) state.range (0));
    s.setUiInt ("crt", (int) state.range (1));
    const auto pace = (Pace) state.range (2);
    s.renderNow();
    s.frameChanges.clear();
    double changedRows = 0;
    for (auto _ : state)
    {
        if (pace == allNew)
        {
            // Nothing matches the last frame any more; the glow keeps its every-second-frame rhythm.
            std::fill (s.frameMemory.canvas.begin(), s.frameMemory.canvas.end(), 0u);
            s.frameMemory.shownGlow.clear();
        }
        else if (pace == timerPace)
        {
            state.PauseTiming();
            juce::Thread::sleep (50);
            state.ResumeTiming();
        }
        s.renderNow();
        for (auto span : s.frameChanges)
            changedRows += span.y2 - span.y1;
        s.frameChanges.clear();  // what the frame timer's repaint takes
        benchmark::DoNotOptimize (s.frameImage);
    }
    // The share of the frame's rows made again (and shown again by the window).
    state.counters["changed"] = benchmark::Counter (changedRows / s.frameImage.getHeight(), benchmark::Counter::kAvgIterations);
}
} // namespace

// Arguments: density, CRT strength (0 STRONG, 1 LIGHT, 2 OFF), pace (above).
BENCHMARK (wholeFrame)
    ->Args ({ 3, 0, backToBack })
    ->Args ({ 4, 0, backToBack })
    ->Args ({ 3, 1, backToBack })
    ->Args ({ 3, 2, backToBack })
    ->Args ({ 3, 0, allNew })
    ->Args ({ 4, 0, allNew })
    ->Args ({ 3, 1, allNew })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (wholeFrame)
    ->Args ({ 3, 0, timerPace })
    ->Args ({ 4, 0, timerPace })
    ->Args ({ 3, 1, timerPace })
    ->Iterations (60)
    ->Unit (benchmark::kMillisecond);
