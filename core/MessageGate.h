#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vd
{
/** Calls posted to the message thread on behalf of an owner that any thread may destroy.

    A posted call runs only while the gate is open. close() waits for a call that is running and
    lets no later one run, so the owner may go as soon as it returns. The framework's AsyncUpdater
    cannot promise this: its callback can already be on its way when the updater is destroyed on
    another thread, which is how hosts close plug-ins. The state the calls check outlives the gate,
    so a call still queued after it has gone finds the gate closed and does nothing. */
class MessageGate
{
public:
    MessageGate() = default;
    ~MessageGate() { close(); }

    /** Any thread: fn runs later on the message thread, unless the gate is closed by then. */
    void post (std::function<void()> fn) const
    {
        juce::MessageManager::callAsync (
            [shared = shared, fn = std::move (fn)]
            {
                const juce::ScopedLock lock (shared->lock);
                if (shared->open)
                    fn();
            });
    }

    /** Any thread: waits for a running call to end; no call runs after this. */
    void close()
    {
        const juce::ScopedLock lock (shared->lock);
        shared->open = false;
    }

private:
    struct Shared
    {
        juce::CriticalSection lock;
        bool open = true;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    JUCE_DECLARE_NON_COPYABLE (MessageGate)
};
} // namespace vd
