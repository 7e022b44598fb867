#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace vd
{
/** A child process started in a process group of its own, with its output on a pipe.

    Killing signals the whole group, so a grandchild that inherited the pipe cannot keep a reader
    waiting after its parent is gone. A child is reaped exactly once and never signalled after it
    was reaped (its pid may belong to another process by then). POSIX only (Linux and macOS).
    Nothing of the group outlives the host: a guard process in the child's group kills the whole
    group (the child and what it started) when the host dies, killed or crashed; on Linux at once,
    and the child also gets SIGKILL from the kernel then; on macOS, which has no parent-death
    signal, within a second.

    Thread use: start, kill and the destructor may run on one thread while another reads; the
    owner makes them exclusive (as EngineJob and the installer do with their locks). */
class ChildProcessGroup
{
public:
    enum class Streams
    {
        stdOutOnly,      // standard error goes to the null device
        stdOutAndStdErr  // both captured into the one pipe
    };

    ChildProcessGroup() = default;
    ~ChildProcessGroup();

    /** Starts args[0] (a full path) with the rest as its arguments; standard input is the null
        device. Empty arguments are left out. False when the program could not be started. */
    bool start (const juce::StringArray& args, Streams streams = Streams::stdOutOnly);

    /** Blocks until some output arrives; 0 at the end of the stream (or when not started). */
    int readProcessOutput (void* dest, int numBytes);

    /** Reaps the child when it has ended; true while it still runs. */
    bool isRunning();

    /** SIGKILL to the child's group, unless the child was already reaped. */
    void kill();

    /** Waits for the child to end (timeoutMs < 0: forever). True when it ended in time. */
    bool waitForProcessToFinish (int timeoutMs);

    /** Valid once the child has ended: true only for a normal exit with status 0. */
    bool exitedCleanly() const { return reaped && exitedNormally && exitStatus == 0; }
    bool hasEnded() const { return reaped; }
    bool endedBySignal() const { return reaped && ! exitedNormally; }
    int getExitCode() const { return exitStatus; }

    /** The child's process id once started (also after it was reaped); -1 before. */
    pid_t processId() const { return pid; }

    /** After a failed start: true when the process was created but could not run the program
        (not executable, not found), false when no process could be created at all. */
    bool failedToExecute() const { return execFailed; }

private:
    void closeReadEnd();
    bool reap (bool block);
    void endGuard();

    pid_t pid = -1;
    pid_t guard = -1;  // the group's guard while the child is not reaped
    int readFd = -1;
    bool reaped = false;
    bool exitedNormally = false;
    int exitStatus = -1;
    bool execFailed = false;

    JUCE_DECLARE_NON_COPYABLE (ChildProcessGroup)
};
} // namespace vd
