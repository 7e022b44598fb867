#include <gtest/gtest.h>

#include "core/platform/ChildProcessGroup.h"
#include "tests/Processes.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"

#include <csignal>

namespace
{
juce::String readAll (vd::ChildProcessGroup& p)
{
    juce::MemoryOutputStream out;
    char buf[256];
    while (auto n = p.readProcessOutput (buf, sizeof (buf)))
        out.write (buf, (size_t) n);
    return out.toString();
}
} // namespace

TEST (ChildProcessGroup, ReadsStandardOutputAndExitStatus)
{
    struct Case
    {
        const char* script;
        vd::ChildProcessGroup::Streams streams;
        const char* output;
        bool clean;
        int code;
    };
    const Case cases[] = {
        { "echo out; echo err >&2", vd::ChildProcessGroup::Streams::stdOutOnly, "out\n", true, 0 },
        { "echo out; echo err >&2", vd::ChildProcessGroup::Streams::stdOutAndStdErr, "out\nerr\n", true, 0 },
        { "printf partial; exit 3", vd::ChildProcessGroup::Streams::stdOutOnly, "partial", false, 3 },
    };
    for (auto& c : cases)
    {
        vd::ChildProcessGroup p;
        ASSERT_TRUE (p.start ({ "/bin/sh", "-c", c.script }, c.streams));
        EXPECT_EQ (readAll (p), c.output) << c.script;
        ASSERT_TRUE (p.waitForProcessToFinish (5000));
        EXPECT_EQ (p.exitedCleanly(), c.clean) << c.script;
        EXPECT_EQ (p.getExitCode(), c.code) << c.script;
        EXPECT_FALSE (p.isRunning());
    }
}

TEST (ChildProcessGroup, MissingProgramDoesNotStart)
{
    vd::ChildProcessGroup p;
    EXPECT_FALSE (p.start ({ "/nonexistent/program" }));
    EXPECT_EQ (p.readProcessOutput (nullptr, 0), 0);
}

TEST (ChildProcessGroup, KillEndsGrandchildrenHoldingThePipe)
{
    vd::ChildProcessGroup p;
    // The shell's background child inherits the pipe; only a group kill closes it.
    ASSERT_TRUE (p.start ({ "/bin/sh", "-c", "sleep 30 & echo started; wait" }));
    char buf[16];
    ASSERT_GT (p.readProcessOutput (buf, sizeof (buf)), 0);
    p.kill();
    EXPECT_EQ (readAll (p), "");  // returns at once: every writer is gone
    ASSERT_TRUE (p.waitForProcessToFinish (5000));
    EXPECT_TRUE (p.endedBySignal());
    EXPECT_FALSE (p.exitedCleanly());
    p.kill();  // after reaping: must not signal anything
}

#if defined(__linux__)
// Run as a process of its own by the test below (skipped in an ordinary run): starts a tool that
// starts a child of its own, writes both pids and lives on, then waits to be killed.
TEST (ChildProcessGroupHelper, StartsAToolThenWaitsToBeKilled)
{
    auto pidFile = juce::SystemStats::getEnvironmentVariable ("VD_TOOL_PID_FILE", {});
    if (pidFile.isEmpty())
        GTEST_SKIP() << "only as the helper process of ToolsDieWithTheirHost";
    vd::ChildProcessGroup tool;
    ASSERT_TRUE (tool.start ({ "/bin/sh", "-c",
                               "sleep 120 & echo $$ $! > '" + pidFile + ".part' && mv '" + pidFile + ".part' '"
                                   + pidFile + "' && wait" }));
    for (;;)
        juce::Thread::sleep (1000);
}

TEST (ChildProcessGroup, ToolsDieWithTheirHost)
{
    // A host killed during an install (kill -9: nothing of it runs any more) must take the tool
    // it started with it, and what the tool started (uv's own children).
    vdtest::TempDir tmp { "vd child test" };
    auto pidFile = tmp.child ("tool.pid");
    vdtest::ScopedEnv env;
    env.set ("VD_TOOL_PID_FILE", pidFile.getFullPathName());
    auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    vd::ChildProcessGroup host;
    ASSERT_TRUE (host.start ({ self.getFullPathName(), "--gtest_filter=ChildProcessGroupHelper.*" }));
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return pidFile.existsAsFile(); }, 60000));
    auto pids = juce::StringArray::fromTokens (pidFile.loadFileAsString().trim(), " ", "");
    ASSERT_EQ (pids.size(), 2);
    for (auto& p : pids)
        ASSERT_FALSE (vdtest::processGone (p.getIntValue())) << p;

    host.kill();  // the host's group only: the tool has a group of its own
    ASSERT_TRUE (host.waitForProcessToFinish (-1));
    for (auto& p : pids)
    {
        auto id = p.getIntValue();
        EXPECT_TRUE (vdtest::pumpUntil ([id] { return vdtest::processGone (id); }, 30000)) << p;
        if (! vdtest::processGone (id))
            ::kill (id, SIGKILL);
    }
}
#endif
