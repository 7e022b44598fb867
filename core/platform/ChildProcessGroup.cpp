#include "core/platform/ChildProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
 #include <sys/prctl.h>
 #include <sys/syscall.h>
#endif

#include <algorithm>
#include <vector>

namespace vd
{
namespace
{
bool openPipe (int fds[2])
{
#if defined(__linux__)
    return pipe2 (fds, O_CLOEXEC) == 0;
#else
    if (pipe (fds) != 0)
        return false;
    fcntl (fds[0], F_SETFD, FD_CLOEXEC);
    fcntl (fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

/** Has the calling (just forked) process get `signal` when its parent dies, as far as the
    system offers it, and ends it at once when the parent died before that was arranged.

    Linux: the kernel sends it when the forking thread ends, and every owner waits for its child
    on the thread that started it. macOS has no such signal: there the group guard below, which
    watches its parent itself, ends the child with the rest of the group. Async-signal-safe. */
void dieWithParent (pid_t parent, int signal)
{
#if defined(__linux__)
    prctl (PR_SET_PDEATHSIG, signal);
    if (getppid() != parent)
        kill (getpid(), signal);
#else
    (void) parent;
    (void) signal;
#endif
}

/** Copies of the host's descriptors would keep its pipes, sockets and locks open. One call where
    the kernel has it (Linux 5.9 on); else each descriptor below the limit, capped, since a limit
    in the millions would cost seconds of calls. Async-signal-safe. */
void closeEveryDescriptor()
{
#if defined(SYS_close_range)
    if (syscall (SYS_close_range, 0u, ~0u, 0u) == 0)
        return;
#endif
    struct rlimit files {};
    auto highest = getrlimit (RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                       ? (int) std::min<rlim_t> (files.rlim_cur, 65536)
                       : 65536;
    for (int fd = 0; fd < highest; ++fd)
        close (fd);
}

#if defined(__linux__)
void killOwnGroup (int) { kill (0, SIGKILL); }

/** Waits for the parent-death signal, which kills the guard's group the moment the host ends. */
[[noreturn]] void guardUntilParentEnds (pid_t parent)
{
    struct sigaction action {};
    action.sa_handler = killOwnGroup;
    sigemptyset (&action.sa_mask);
    sigaction (SIGUSR1, &action, nullptr);
    sigset_t only;
    sigemptyset (&only);
    sigaddset (&only, SIGUSR1);
    sigprocmask (SIG_UNBLOCK, &only, nullptr);
    dieWithParent (parent, SIGUSR1);
    for (;;)
        pause();
}
#else
/** No parent-death signal (macOS): a guard whose host ended has been given another parent, so it
    looks once a second and then kills its group. A killed host's tools end within that second. */
[[noreturn]] void guardUntilParentEnds (pid_t parent)
{
    while (getppid() == parent)
        sleep (1);
    kill (0, SIGKILL);
    _exit (0);
}
#endif

/** The parent-death signal reaches the direct child only, and macOS has none: what the tool
    started (uv's own children) would be re-parented and run on. The guard is a second child that
    joins the tool's group, holds no descriptor and waits; when the host ends it kills the whole
    group, itself included. It dies with the group when the group is killed, and is ended and
    reaped once the tool has been. -1 when it could not be made. */
pid_t startGroupGuard (pid_t group, pid_t parent)
{
    auto guard = fork();
    if (guard != 0)
        return guard;

    // Only async-signal-safe calls from here on.
    if (setpgid (0, group) != 0)
        _exit (0);
    closeEveryDescriptor();
    guardUntilParentEnds (parent);
}
} // namespace

ChildProcessGroup::~ChildProcessGroup()
{
    if (pid > 0 && ! reaped)
    {
        kill();
        reap (true);
    }
    closeReadEnd();
}

bool ChildProcessGroup::start (const juce::StringArray& args, Streams streams)
{
    jassert (pid < 0);  // one child per object

    std::vector<std::string> storage;
    for (auto& a : args)
        if (a.isNotEmpty())
            storage.push_back (a.toStdString());
    if (storage.empty())
        return false;

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // Both ends close on exec: a child that another thread forks at the same moment must not
    // inherit this pipe's write end, or our reader would wait for that unrelated child to end.
    int fds[2];
    if (! openPipe (fds))
        return false;

    // A pipe to report a failed exec, so start() can tell "could not start" from "ended at once".
    int errPipe[2];
    if (! openPipe (errPipe))
    {
        close (fds[0]);
        close (fds[1]);
        return false;
    }

    const auto parent = getpid();
    auto child = fork();
    if (child < 0)
    {
        for (int fd : { fds[0], fds[1], errPipe[0], errPipe[1] })
            close (fd);
        return false;
    }

    if (child == 0)
    {
        // Only async-signal-safe calls from here on.
        setpgid (0, 0);
        dieWithParent (parent, SIGKILL);
        // A host may run with its standard descriptors closed, so our pipes can sit on 0 to 2:
        // lift every descriptor we need above them before putting the standard ones in place.
        int out = fcntl (fds[1], F_DUPFD_CLOEXEC, 3);
        int report = fcntl (errPipe[1], F_DUPFD_CLOEXEC, 3);
        int opened = open ("/dev/null", O_RDWR | O_CLOEXEC);
        int devNull = fcntl (opened, F_DUPFD_CLOEXEC, 3);
        dup2 (devNull, STDIN_FILENO);
        dup2 (out, STDOUT_FILENO);
        dup2 (streams == Streams::stdOutAndStdErr ? out : devNull, STDERR_FILENO);
        signal (SIGPIPE, SIG_DFL);
        execv (argv[0], argv.data());
        int err = errno;
        [[maybe_unused]] auto written = write (report, &err, sizeof (err));
        _exit (127);
    }

    // Also set the group from the parent, so a kill right after start cannot miss it.
    setpgid (child, child);
    guard = startGroupGuard (child, parent);
    close (fds[1]);
    close (errPipe[1]);

    int execError = 0;
    ssize_t got;
    do
        got = read (errPipe[0], &execError, sizeof (execError));
    while (got < 0 && errno == EINTR);
    close (errPipe[0]);

    pid = child;
    readFd = fds[0];

    if (got == (ssize_t) sizeof (execError))
    {
        execFailed = true;
        reap (true);
        closeReadEnd();
        return false;
    }
    return true;
}

int ChildProcessGroup::readProcessOutput (void* dest, int numBytes)
{
    if (readFd < 0 || numBytes <= 0)
        return 0;
    for (;;)
    {
        auto n = read (readFd, dest, (size_t) numBytes);
        if (n >= 0)
            return (int) n;
        if (errno != EINTR)
            return 0;
    }
}

bool ChildProcessGroup::isRunning()
{
    if (pid <= 0 || reaped)
        return false;
    return ! reap (false);
}

void ChildProcessGroup::kill()
{
    if (pid > 0 && ! reaped)
        ::kill (-pid, SIGKILL);
}

bool ChildProcessGroup::waitForProcessToFinish (int timeoutMs)
{
    if (pid <= 0)
        return true;
    if (timeoutMs < 0)
        return reap (true);

    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! reap (false))
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

bool ChildProcessGroup::reap (bool block)
{
    if (reaped)
        return true;
    int status = 0;
    pid_t r;
    do
        r = waitpid (pid, &status, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);

    if (r == 0)
        return false;
    reaped = true;
    endGuard();
    if (r == pid && WIFEXITED (status))
    {
        exitedNormally = true;
        exitStatus = WEXITSTATUS (status);
    }
    else
    {
        exitedNormally = false;
        exitStatus = -1;
    }
    return true;
}

void ChildProcessGroup::endGuard()
{
    // The guard is our own child until reaped here, so its pid cannot name another process.
    if (guard <= 0)
        return;
    ::kill (guard, SIGKILL);
    pid_t r;
    do
        r = waitpid (guard, nullptr, 0);
    while (r < 0 && errno == EINTR);
    guard = -1;
}

void ChildProcessGroup::closeReadEnd()
{
    if (readFd >= 0)
    {
        close (readFd);
        readFd = -1;
    }
}
} // namespace vd
