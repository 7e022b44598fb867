#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <unistd.h>

#include "core/processor/PluginProcessor.h"
#include "tests/RunTool.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/PngFiles.h"
#include "ui/editor/PluginEditor.h"

namespace
{
juce::File standaloneApp()
{
    auto artefacts = vdtest::binaryDir().getChildFile ("Vardello_artefacts");
    for (auto config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel", "" })
    {
        auto app = artefacts.getChildFile (config).getChildFile ("Standalone/Vardello");
        if (app.existsAsFile())
            return app;
    }
    return {};
}

/** An X server of this test's own: test processes run in parallel, and windows or key presses of
    another test on a shared display would get in the way. */
struct PrivateDisplay
{
    juce::ChildProcess server;
    juce::String name;

    PrivateDisplay()
    {
        for (int n = 120 + (int) (getpid() % 200); n < 1000; ++n)
        {
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                continue;
            if (! server.start (juce::StringArray { "Xvfb", ":" + juce::String (n), "-screen", "0", "1600x1000x24",
                                                    "-nolisten", "tcp" },
                                0))
                return;
            auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (n));
            for (int i = 0; i < 100 && server.isRunning() && ! socket.exists(); ++i)
                juce::Thread::sleep (50);
            if (socket.exists())
            {
                name = ":" + juce::String (n);
                return;
            }
            server.kill();  // lost the display to someone else: try the next one
        }
    }

    ~PrivateDisplay() { server.kill(); }

    /** Runs a command on this display to its end and gives its standard output; empty on failure. */
    juce::String run (const juce::StringArray& command, int timeoutMs = 30000) const
    {
        juce::StringArray onDisplay { "env", "DISPLAY=" + name };
        onDisplay.addArray (command);
        auto done = vdtest::runTool (onDisplay, timeoutMs, juce::ChildProcess::wantStdOut);
        return done.ok ? done.output : juce::String();
    }
};
} // namespace

// The stand-alone application, opened as a user opens it, shows in its window the frame that the
// screen renders for the same settings.
TEST (StandaloneWindow, ShowsTheRenderedFrame)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under xvfb-run)";
    auto app = standaloneApp();
    ASSERT_TRUE (app.existsAsFile()) << "the stand-alone application is not built";

    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv snap ("VD_SNAP_WINDOW", "1");
    auto dir = sandbox.folder.path();

    PrivateDisplay display;
    ASSERT_TRUE (display.name.isNotEmpty()) << "Xvfb did not start";
    auto run = [&display] (const juce::StringArray& command) { return display.run (command); };

    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (juce::StringArray { "env", "DISPLAY=" + display.name, app.getFullPathName() }, 0));
    auto window = run ({ "timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vardello$" })
                      .trim()
                      .upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (window.isNotEmpty()) << "no Vardello window appeared";

    // With no engine in the support folder the engine dialog opens over the window 400 ms after it;
    // "Later" (Escape) closes it.
    auto dialog = run ({ "timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Install the engine" })
                      .trim()
                      .upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (dialog.isNotEmpty()) << "the engine dialog did not open";
    run ({ "xdotool", "windowfocus", "--sync", dialog, "key", "Escape" });
    vdtest::pumpUntil ([&] { return run ({ "xdotool", "search", "--onlyvisible", "--name", "^Install the engine" })
                                        .trim()
                                        .isEmpty(); },
                       5000);

    // Let it run its frame timer for a while, the mouse away from the window.
    run ({ "xdotool", "mousemove", "0", "0" });
    vdtest::pumpUntil ([] { return false; }, 1500);
    auto shot = dir.getChildFile ("window.png");
    ASSERT_TRUE (run ({ "import", "-window", window, shot.getFullPathName() }).isEmpty() && shot.existsAsFile());
    standalone.kill();

    // The same frame rendered here, at the same size and settings.
    VardelloProcessor p;
    VardelloEditor editor (p);
    editor.screen.renderNow();
    auto expected = dir.getChildFile ("expected.png");
    ASSERT_TRUE (vdtest::writePng (editor.screen.createComponentSnapshot (editor.screen.getLocalBounds()), expected));

    auto script = vdtest::sourceDir().getChildFile ("tests/tools/window_compare.py");
    auto compare = vdtest::runTool (
        { "/usr/bin/python3", script.getFullPathName(), shot.getFullPathName(), expected.getFullPathName() });
    ASSERT_TRUE (compare.started);
    EXPECT_TRUE (compare.ok) << compare.output;
    std::cout << compare.output;
}
