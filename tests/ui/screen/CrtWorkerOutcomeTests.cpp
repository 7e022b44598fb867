/*
 * Checks how finished background work reaches the screen. A worker leaves its outcome in state and
 * raises changed; showWorkerOutcomes() then lowers the flag, shows the toast and, for the large
 * model, switches the parameter. The tests play the worker by setting these two fields themselves,
 * except in the last one, which starts a real download thread that has to fail.
 */
#include <gtest/gtest.h>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/CrtUiSettings.h"

namespace
{
/** Counts the host-visible change gestures of one parameter. */
struct GestureLog : juce::AudioProcessorListener
{
    // An index of -1 matches no parameter, so nothing is counted until the test fills in the real
    // one. Each comparison adds 1 or 0.
    int index = -1, begins = 0, ends = 0, changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { changes += i == index; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { begins += i == index; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ends += i == index; }
};
} // namespace

TEST (CrtWorkerOutcome, WaitsWhileHiddenAndShowsOnceShown)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    CrtScreen screen (p);
    screen.engineSetup->state = 2;
    screen.engineSetup->changed = true;
    // The condition never holds, so the message loop gets the whole 200 ms, in which a timer could
    // wrongly use up the outcome.
    vdtest::pumpUntil ([] { return false; }, 200);
    EXPECT_TRUE (screen.engineSetup->changed.load()) << "a hidden screen leaves the outcome waiting";
    EXPECT_TRUE (screen.toastText.isEmpty());

    // What the tick does once the screen shows.
    screen.showWorkerOutcomes();
    EXPECT_FALSE (screen.engineSetup->changed.load());
    EXPECT_EQ (screen.toastText, "ENGINE READY - LOAD A SAMPLE");
    EXPECT_FALSE (screen.toastError);
    screen.engineSetup->state = 0;
}

// The change must come as one complete gesture, one begin and one end, so that the host sees it
// like a user's own. The value may be reported more than once in between, hence only a lower bound
// for changes.
TEST (CrtWorkerOutcome, FinishedLargeDownloadSelectsTheLargeModelAsAHostChange)
{
    vdtest::ScreenSandbox sandbox;
    VardelloProcessor p;
    GestureLog log;
    auto* model = p.apvts.getParameter (vd::param::model);
    log.index = model->getParameterIndex();
    p.addListener (&log);
    {
        CrtScreen screen (p);
        screen.largeDownload->state = vd::LargeDownload::done;
        screen.largeDownload->changed = true;
        screen.showWorkerOutcomes();
        EXPECT_FALSE (screen.largeDownload->changed.load());
        EXPECT_EQ (screen.toastText, "LARGE MODEL READY");
        EXPECT_EQ (juce::roundToInt (p.apvts.getRawParameterValue (vd::param::model)->load()), 2);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_GE (log.changes, 1);
        screen.largeDownload->state = vd::LargeDownload::idle;
        // Shown once: the next tick finds nothing.
        screen.toastText = {};
        screen.showWorkerOutcomes();
        EXPECT_TRUE (screen.toastText.isEmpty());
    }
    // The log is destroyed before the processor, which would otherwise be left with a dangling
    // listener. The screen is already gone by now, as its block has ended.
    p.removeListener (&log);
}

TEST (CrtWorkerOutcome, InterruptedLargeDownloadResumesUnlessSnapping)
{
    vdtest::ScreenSandbox sandbox;
    auto large = sandbox.folder.child ("large");
    ASSERT_TRUE (large.createDirectory().wasOk());
    vdtest::ScopedEnv dir ("VD_LARGE_DIR", large.getFullPathName().toRawUTF8());
    // A file address that leads nowhere makes the download fail without using the network.
    vdtest::ScopedEnv url ("VD_LARGE_URL", "file:///nonexistent/large/");

    juce::SharedResourcePointer<vd::LargeDownload> download;
    vd::crt::resumeLargeDownload (*download);
    EXPECT_EQ (download->state.load(), vd::LargeDownload::idle) << "no partial file, nothing to resume";

    // This leftover is the sign of an interrupted download, and its presence is all that changes
    // between the first call and the last.
    ASSERT_TRUE (large.getChildFile ("model.safetensors.download").replaceWithText ("part"));
    {
        // Limited to this block, so the variable is gone again before the call that has to start
        // the thread.
        vdtest::ScopedEnv snap ("VD_SNAP_WINDOW", "1");
        vd::crt::resumeLargeDownload (*download);
        EXPECT_EQ (download->state.load(), vd::LargeDownload::idle) << "snapshots never start it";
    }
    vd::crt::resumeLargeDownload (*download);
    // It ran: it cannot reach its address here, so it ends failed.
    EXPECT_TRUE (vdtest::pumpUntil ([&] { return download->changed.load() && ! download->isThreadRunning(); }, 10000));
    EXPECT_NE (download->state.load(), vd::LargeDownload::idle);
    // The object is shared by all holders of a SharedResourcePointer to it, so a leftover outcome
    // could show up elsewhere.
    download->changed = false;
    download->state = vd::LargeDownload::idle;
}
