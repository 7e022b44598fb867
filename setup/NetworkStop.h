#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace vd
{
/** Lets another thread end a network wait: a request that a server accepted and never answers, or
    a body that stops arriving, would otherwise hold its thread for the whole connection time-out,
    longer than an owner's destructor may wait before the framework kills the thread (which aborts
    the process on Linux).

    The waiting thread attaches its web stream while it connects and reads; stop() cancels the
    attached stream and refuses every stream attached after it until rearm(). As a thread listener
    it stops on the thread's exit request, so a stop, a cancel and a destructor all end the wait. */
class NetworkStop : public juce::Thread::Listener
{
public:
    /** True when the stream may go on; false when a stop came first (the caller must not connect). */
    bool attach (juce::WebInputStream* stream);
    /** Before the attached stream is destroyed. */
    void detach();

    /** Any thread: cancels the attached stream now and every later one until rearm. */
    void stop();
    /** Before the waiting thread starts again. */
    void rearm();
    bool stopped() const { return isStopped.load(); }

    void exitSignalSent() override { stop(); }

private:
    std::mutex mutex;
    juce::WebInputStream* current = nullptr;  // guarded by mutex
    std::atomic<bool> isStopped { false };
};
} // namespace vd
