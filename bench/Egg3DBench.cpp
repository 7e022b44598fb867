#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>

#include "mascot/Egg3D.h"
#include "tests/MessagePump.h"
#include "tests/WindowTestHelpers.h"

// One 3D egg frame from pose hand-over to the published read-back: render on the context's thread,
// glReadPixels, swap under the lock, copy out. Needs a display with OpenGL (run under xvfb-run).
namespace
{
struct GlRig
{
    // A bare virtual display knows no window-manager atoms until a client names them.
    bool atoms = (vdtest::makeWindowManagerAtoms(), true);
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    Egg3D renderer;

    GlRig()
    {
        window.setBounds (20, 20, 120, 80);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        renderer.attach (window);
    }
    ~GlRig()
    {
        renderer.detach();
        window.removeFromDesktop();
    }
};

void eggFrame (benchmark::State& state)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        state.SkipWithError ("needs a display with OpenGL");
        return;
    }
    static GlRig rig;
    const auto size = vd::egg3d::requestedSize ((double) state.range (0) / 100.0);
    int number = -1, w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    double t = 10.0;
    // The first frame also waits for the context: let the message loop create it.
    rig.renderer.setPose (vd::egg3d::poseBlock ({}, t), size[0], size[1]);
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    while (! rig.renderer.takeFrame (number, w, h, pixels) && ! rig.renderer.hasFailed()
           && juce::Time::getMillisecondCounter() < until)
        vdtest::runMessagesFor (5);
    if (pixels.empty())
    {
        state.SkipWithError ("no frame from the renderer");
        return;
    }
    for (auto _ : state)
    {
        t += 0.033;
        rig.renderer.setPose (vd::egg3d::poseBlock ({}, t), size[0], size[1]);
        while (! rig.renderer.takeFrame (number, w, h, pixels))
            std::this_thread::yield();
    }
    state.counters["pixels"] = (double) w * h;
}
} // namespace

// Render scale x 100: 1 = big pixels (62 x 76); 3 = a 960-point window at pixel scale 1 (the default
// window, 186 x 228); 6 = the same at pixel scale 2 (372 x 456); 16 = the cap (992 x 1216).
BENCHMARK (eggFrame)->Arg (100)->Arg (300)->Arg (600)->Arg (1600)->Unit (benchmark::kMillisecond)->UseRealTime();
