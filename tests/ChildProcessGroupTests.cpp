/*
 * Runs short shell scripts through ChildProcessGroup and checks their output, their exit status
 * and what a group kill does. A script's output is read to its end before the wait, so the script
 * cannot stall on a full pipe.
 */
#include <gtest/gtest.h>

#include "core/platform/ChildProcessGroup.h"

namespace
{
juce::String readAll (vd::ChildProcessGroup& p)
{
    juce::MemoryOutputStream out;
    char buf[256];
    // Ends at the first read that returns 0, so output split over several reads is still joined
    // into one text.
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
    // This read blocks until the script has echoed, which it does after starting sleep, so the
    // kill finds both processes. The 16 bytes hold the whole line "started" with its newline,
    // which leaves nothing for the later readAll.
    ASSERT_GT (p.readProcessOutput (buf, sizeof (buf)), 0);
    p.kill();
    EXPECT_EQ (readAll (p), "");  // returns at once: every writer is gone
    ASSERT_TRUE (p.waitForProcessToFinish (5000));
    EXPECT_TRUE (p.endedBySignal());
    EXPECT_FALSE (p.exitedCleanly());
    p.kill();  // after reaping: must not signal anything
}
