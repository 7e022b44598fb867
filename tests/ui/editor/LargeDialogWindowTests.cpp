#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/BoxTestHelpers.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/editor/PluginEditor.h"

// The editor's LRG action opens the right message box and acts on its answer. The boxes are real
// windows, so these need a display (scripts/test.sh gives one).

namespace
{
/** The title of the open box, or empty when none is open. */
juce::String boxTitle (const juce::AlertWindow* box) { return box != nullptr ? box->getName() : juce::String(); }

/** An engine with its MEDIUM model in the sandbox's support folder. */
void fakeEngine (const juce::File& support)
{
    support.getChildFile ("venv/bin/python").create();
    support.getChildFile ("vd_engine.py").create();
    support.getChildFile ("models/medium/model.safetensors").create();
}
} // namespace

TEST (LargeDialogWindow, EngineDialogFirstThenTheOfferAndItsAnswers)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under xvfb-run)";
    vdtest::makeWindowManagerAtoms();
    vdtest::ScreenSandbox sandbox;
    auto large = sandbox.folder.path().getChildFile ("large");
    auto remote = sandbox.folder.path().getChildFile ("remote");  // no manifest: a start fails at once
    ASSERT_TRUE (remote.createDirectory().wasOk());
    vdtest::ScopedEnv dir ("VD_LARGE_DIR", large.getFullPathName());
    vdtest::ScopedEnv url ("VD_LARGE_URL", (juce::URL (remote).toString (false) + "/"));
    VardelloEditor::helpShown = true;  // no engine dialog of its own 400 ms after opening

    VardelloProcessor p;
    VardelloEditor editor (p);
    editor.addToDesktop (0);
    editor.setVisible (true);

    // No engine: the engine dialog, never the LARGE one.
    editor.screen.onLarge();
    EXPECT_EQ (boxTitle (vdtest::waitForBox()), "Install the engine?");
    ASSERT_TRUE (vdtest::answerBox ("Later"));
    EXPECT_FALSE (editor.engineSetup->isThreadRunning());

    fakeEngine (sandbox.support);
    editor.screen.onLarge();
    EXPECT_EQ (boxTitle (vdtest::waitForBox()), "Download the LARGE model?");
    ASSERT_TRUE (vdtest::answerBox ("Not now"));
    EXPECT_FALSE (editor.largeDownload->isThreadRunning());
    EXPECT_EQ (editor.largeDownload->state.load(), vd::LargeDownload::idle);

    editor.screen.onLarge();
    EXPECT_EQ (boxTitle (vdtest::waitForBox()), "Download the LARGE model?");
    ASSERT_TRUE (vdtest::answerBox ("Download"));  // the run starts and, with no manifest, fails
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return editor.largeDownload->state.load() == vd::LargeDownload::failed
                                                 && ! editor.largeDownload->isThreadRunning(); },
                                    10000));
    EXPECT_EQ (editor.largeDownload->error(), "NO INTERNET OR SERVER NOT REACHED");
    // The showing screen's timer reports the outcome.
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return editor.screen.toastText.startsWith ("LARGE: "); }, 3000));
    EXPECT_EQ (vdtest::boxAfterATurn(), nullptr);
}
