#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>

#include "core/PluginProcessor.h"
#include "ui/CrtScreen.h"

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

void wholeFrame (benchmark::State& state)
{
    auto& s = *rig().screen;
    s.setUiInt ("pixels", (int) state.range (0));
    s.setUiInt ("crt", (int) state.range (1));
    s.renderNow();
    s.frameChanges.clear();
    double changedRows = 0;
    const bool remade = state.range (2) != 0;
    for (auto _ : state)
    {
        if (remade)
        {
            // Nothing matches the last frame any more; the glow keeps its every-second-frame rhythm.
            std::fill (s.frameMemory.canvas.begin(), s.frameMemory.canvas.end(), 0u);
            s.frameMemory.shownGlow.clear();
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

// Arguments: density, CRT strength (0 STRONG, 1 LIGHT, 2 OFF), and 1 to remake every row as if the
// whole picture had changed (a new palette, a page turned) instead of only what moved since the last frame.
BENCHMARK (wholeFrame)
    ->Args ({ 3, 0, 0 })
    ->Args ({ 4, 0, 0 })
    ->Args ({ 3, 1, 0 })
    ->Args ({ 3, 2, 0 })
    ->Args ({ 3, 0, 1 })
    ->Args ({ 4, 0, 1 })
    ->Args ({ 3, 1, 1 })
    ->Unit (benchmark::kMillisecond);
