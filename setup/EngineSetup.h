#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "core/EngineJob.h"
#include "core/platform/ChildProcessGroup.h"

namespace vd
{
/** The process's one engine installer (placeholder until the installer lands: it holds the
    installer's shared state and its start and stop, and its run does nothing). */
class EngineSetup : public juce::Thread
{
public:
    EngineSetup() : juce::Thread ("VD engine setup") {}
    ~EngineSetup() override
    {
        stop();
        stopThread (5000);
    }

    /** Message thread, while the thread is not running: clears the changed flag and the error
        text, sets progress 0 and state 1 and starts the thread. Does nothing while it runs. */
    void start()
    {
        if (isThreadRunning())
            return;
        changed = false;
        {
            std::lock_guard<std::mutex> lock (mutex);
            errorText = {};
        }
        progress = 0.0;
        state = 1;
        startThread (juce::Thread::Priority::normal);
    }

    /** Asks the thread to exit and kills the running tool at once; does not wait. */
    void stop()
    {
        signalThreadShouldExit();
        std::lock_guard<std::mutex> lock (mutex);
        if (running != nullptr)
            running->kill();
    }

    /** An earlier installation began and is not complete. */
    static bool started()
    {
        if (EngineJob::isInstalled() && EngineJob::hasModels())
            return false;
        auto dir = EngineJob::supportDir();
        return dir.getChildFile ("uv/uv").existsAsFile() || dir.getChildFile ("_download").isDirectory();
    }

    std::atomic<int> state { 0 };
    std::atomic<int> step { 0 };
    std::atomic<double> progress { 0.0 };
    std::atomic<juce::int64> bytesDone { 0 };
    std::atomic<juce::int64> bytesTotal { 0 };
    std::atomic<bool> changed { false };
    std::mutex mutex;
    juce::String errorText;                      // guarded by mutex
    std::unique_ptr<ChildProcessGroup> running;  // guarded by mutex

private:
    void run() override {}
};
} // namespace vd
