#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/BoxTestHelpers.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/editor/PluginEditor.h"

// The engine dialog's uninstall, driven through its real boxes: the ready dialog, the
// confirmation, and the warning when the uninstall is refused. Needs a display.

TEST (EngineDialogWindow, UninstallWhileTranscribingWarnsWithoutWaitingAndDeletesNothing)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under xvfb-run)";
    vdtest::makeWindowManagerAtoms();
    vdtest::ScreenSandbox sandbox;
    const auto model = sandbox.support.getChildFile ("models/medium/model.safetensors");
    ASSERT_TRUE (sandbox.support.getChildFile ("venv/bin/python").create().wasOk());
    ASSERT_TRUE (sandbox.support.getChildFile ("vd_engine.py").create().wasOk());
    ASSERT_TRUE (model.create().wasOk());
    VardelloEditor::helpShown = true;  // no engine dialog of its own 400 ms after opening

    VardelloProcessor p;
    VardelloEditor editor (p);
    editor.addToDesktop (0);
    editor.setVisible (true);
    p.transcribing = true;  // a job of this window runs: the uninstall is refused

    editor.showEngineHelp();
    auto* box = vdtest::waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Engine ready");
    ASSERT_TRUE (vdtest::answerBox ("Uninstall the engine"));

    box = vdtest::waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Uninstall the engine?");
    EXPECT_FALSE (vdtest::callWaitedForABox ([] { EXPECT_TRUE (vdtest::answerBox ("Uninstall")); }));

    box = vdtest::waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Vardello");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box->getNumButtons(), 1);
    EXPECT_TRUE (vdtest::answerBox ("OK"));
    EXPECT_EQ (vdtest::boxAfterATurn(), nullptr);
    EXPECT_TRUE (model.existsAsFile());

    p.transcribing = false;
}
