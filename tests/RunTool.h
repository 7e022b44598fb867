#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace vdtest
{
/** How a tool's run ended and what it printed. */
struct ToolRun
{
    bool started = false;
    bool ok = false;  // exited with 0 in time
    juce::String output;
};

/** Runs a command (found on PATH) to its end and gathers the chosen outputs; what is not
    gathered is dropped. Killed when it runs past timeoutMs (< 0: no limit). */
inline ToolRun runTool (const juce::StringArray& command, int timeoutMs = 120000,
                        int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    ToolRun run;
    juce::ChildProcess tool;
    if (! tool.start (command, streams))
    {
        run.output = "cannot start " + command[0];
        return run;
    }
    run.started = true;
    run.output = tool.readAllProcessOutput();
    if (! tool.waitForProcessToFinish (timeoutMs))
    {
        tool.kill();
        return run;
    }
    run.ok = tool.getExitCode() == 0;
    return run;
}

/** Runs /usr/bin/python3 with the arguments to its end and gives its standard output. A run that
    does not exit with 0 fails the test. */
inline juce::String runPython (const juce::StringArray& args)
{
    juce::StringArray command { "/usr/bin/python3" };
    command.addArray (args);
    auto run = runTool (command, -1, juce::ChildProcess::wantStdOut);
    EXPECT_TRUE (run.ok) << command.joinIntoString (" ");
    return run.output;
}
} // namespace vdtest
