/*
 * Opens real editors on a fresh processor and checks their size, wiring and timers without showing
 * a window, except in the tempo question test, which skips when there is no display. The width
 * travels through the "crtW" property of the processor's "UI" state: the editor reads it while it
 * is built and writes it on later size changes. Tests that wait on a timer must pump the message
 * loop, since the timers fire only there.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/editor/PluginEditor.h"

namespace
{
// Creates the "UI" child when it is absent, so even a plain read through this helper leaves an
// empty child in the state.
juce::ValueTree ui (VardelloProcessor& p) { return p.apvts.state.getOrCreateChildWithName ("UI", nullptr); }
} // namespace

TEST (EditorWindow, OpensAtTheSavedWidthAndStoresNothingWhileBuilding)
{
    vdtest::ScreenSandbox sandbox;
    struct Case
    {
        juce::var crtW;
        int w, h;
    };
    // The width is limited to 480..1920 and the height follows as width / 1.6. So 300 opens as
    // 480x300, 5000 as 1920x1200, and 500 gives 312.5, which is cut to 312. A void value means
    // that nothing was saved.
    for (const auto& c : { Case { juce::var(), 960, 600 }, Case { 300, 480, 300 }, Case { 5000, 1920, 1200 },
                           Case { 500, 500, 312 } })
    {
        VardelloProcessor p;
        if (! c.crtW.isVoid())
            ui (p).setProperty ("crtW", c.crtW, nullptr);
        VardelloEditor editor (p);
        EXPECT_EQ (editor.getWidth(), c.w) << c.crtW.toString();
        EXPECT_EQ (editor.getHeight(), c.h) << c.crtW.toString();
        EXPECT_EQ (editor.screen.getBounds(), editor.getLocalBounds());
        // The clamped opening size is not written back.
        EXPECT_EQ (ui (p).getProperty ("crtW"), c.crtW) << c.crtW.toString();
    }
}

TEST (EditorWindow, LaterSizesAreStoredAndLimitsSet)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    VardelloEditor editor (p);
    editor.setSize (1200, 750);
    EXPECT_EQ ((int) ui (p).getProperty ("crtW"), 1200);
    EXPECT_EQ (editor.screen.getWidth(), 1200);
    // Not on screen: no live resize.
    EXPECT_FALSE (editor.screen.liveResize);

    auto* c = editor.getConstrainer();
    ASSERT_EQ (c, &editor.constrainer);
    EXPECT_EQ (c->getMinimumWidth(), 480);
    EXPECT_EQ (c->getMaximumWidth(), 1920);
    EXPECT_EQ (c->getMinimumHeight(), 300);
    EXPECT_EQ (c->getMaximumHeight(), 1200);
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 1.6);
    EXPECT_TRUE (editor.isResizable());
}

TEST (EditorWindow, ActionsAreWired)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    VardelloEditor editor (p);
    EXPECT_TRUE (editor.screen.onLoad && editor.screen.onSave && editor.screen.onTempo && editor.screen.onEngine
                 && editor.screen.onLarge && editor.screen.onFile);
    EXPECT_TRUE (editor.screen.isVisible());
    EXPECT_EQ (editor.screen.getParentComponent(), &editor);
}

TEST (EditorWindow, MissingEngineSchedulesTheDialogOncePerProcess)
{
    vdtest::ScreenSandbox sandbox;  // an empty support folder: no engine
    VardelloProcessor p;
    {
        VardelloEditor first (p);
        // The flag is static, so it outlives the first window and the second editor finds it
        // already set.
        EXPECT_TRUE (VardelloEditor::helpShown);
    }
    // The first window is gone before its 400 ms call: the call finds nothing and does nothing.
    vdtest::pumpUntil ([] { return false; }, 500);
    VardelloEditor second (p);
    EXPECT_TRUE (VardelloEditor::helpShown);
}

TEST (EditorWindow, TempoQuestionIsTakenByTheTimer)
{
    // The question opens a real dialog window.
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh gives one)";
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    VardelloEditor editor (p);
    p.askTempo = true;
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return ! p.askTempo; }, 3000));
}

TEST (EditorWindow, LiveResizeEndsWhenSettled)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    VardelloEditor editor (p);
    editor.screen.setLiveResize (true);
    // Any non-empty key would do: it only makes the clearing by the settle timer visible below.
    editor.screen.crtKey = "960x600/1/3";
    editor.settleTimer.startTimer (150);
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return ! editor.screen.liveResize; }, 3000));
    EXPECT_TRUE (editor.screen.crtKey.isEmpty());  // the overlay is rebuilt at the next paint
    EXPECT_FALSE (editor.settleTimer.isTimerRunning());
}
