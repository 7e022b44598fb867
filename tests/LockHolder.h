#pragma once

#include <juce_core/juce_core.h>

#include "core/platform/ChildProcessGroup.h"

namespace vdtest
{
/** Another process (util-linux flock(1), which locks with the same flock(2) call) that holds a
    lock file until it is killed with SIGKILL: the holder of a second host that dies. */
class LockHolder
{
public:
    explicit LockHolder (const juce::File& lockFile)
    {
        lockFile.getParentDirectory().createDirectory();
        // "-o": the command does not get the lock's descriptor, so the lock goes exactly when
        // the flock process (the one reaped by die) ends, not when its command is gone as well.
        started = process.start ({ "/usr/bin/flock", "-n", "-o", lockFile.getFullPathName(), "/bin/sh", "-c",
                                   "echo held; exec sleep 120" });
        char c = 0;
        started = started && process.readProcessOutput (&c, 1) == 1 && c == 'h';
    }

    /** True once the other process holds the lock. */
    bool holds() const { return started; }

    /** kill -9, then reaped: the system has released the lock when this returns. */
    void die()
    {
        process.kill();
        process.waitForProcessToFinish (-1);
    }

private:
    vd::ChildProcessGroup process;
    bool started = false;
};
} // namespace vdtest
