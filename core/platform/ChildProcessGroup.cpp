#include "core/platform/ChildProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vd
{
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

    int fds[2];
    if (pipe (fds) != 0)
        return false;
    fcntl (fds[0], F_SETFD, FD_CLOEXEC);

    // A pipe to report a failed exec, so start() can tell "could not start" from "ended at once".
    int errPipe[2];
    if (pipe (errPipe) != 0)
    {
        close (fds[0]);
        close (fds[1]);
        return false;
    }
    fcntl (errPipe[0], F_SETFD, FD_CLOEXEC);
    fcntl (errPipe[1], F_SETFD, FD_CLOEXEC);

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
        int devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, STDIN_FILENO);
        dup2 (fds[1], STDOUT_FILENO);
        dup2 (streams == Streams::stdOutAndStdErr ? fds[1] : devNull, STDERR_FILENO);
        close (fds[1]);
        close (devNull);
        signal (SIGPIPE, SIG_DFL);
        execv (argv[0], argv.data());
        int err = errno;
        [[maybe_unused]] auto written = write (errPipe[1], &err, sizeof (err));
        _exit (127);
    }

    // Also set the group from the parent, so a kill right after start cannot miss it.
    setpgid (child, child);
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

void ChildProcessGroup::closeReadEnd()
{
    if (readFd >= 0)
    {
        close (readFd);
        readFd = -1;
    }
}
} // namespace vd
