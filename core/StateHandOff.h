#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vd
{
/** Carries a state blob from any thread to the message thread, where it is applied later.

    One slot: a newer blob replaces one that has not been applied yet, so only the host's last
    word counts. Posting never waits, so a host thread that calls while the message thread waits
    for it cannot deadlock. The blob stays readable (peek) until it is applied, so a host that
    saves right after restoring gets back what it gave. Destroying the hand-off drops a pending
    blob; destroy it on the message thread. */
class StateHandOff : private juce::AsyncUpdater
{
public:
    using Apply = std::function<void (const juce::MemoryBlock&)>;

    explicit StateHandOff (Apply applyOnMessageThread) : apply (std::move (applyOnMessageThread)) {}
    ~StateHandOff() override { cancelPendingUpdate(); }

    /** Any thread: keeps a copy of the blob and asks the message thread to apply it. */
    void post (const void* data, size_t size)
    {
        {
            const juce::ScopedLock lock (slotLock);
            pending.replaceAll (data, size);
            hasPending = true;
        }
        triggerAsyncUpdate();
    }

    /** Any thread: the blob waiting to be applied, if there is one. */
    bool peek (juce::MemoryBlock& out) const
    {
        const juce::ScopedLock lock (slotLock);
        if (hasPending)
            out = pending;
        return hasPending;
    }

    /** Message thread: forgets a waiting blob (a newer state is applied directly). */
    void discard()
    {
        const juce::ScopedLock lock (slotLock);
        hasPending = false;
        pending.reset();
    }

    /** Message thread: applies a waiting blob now instead of later. */
    void applyPending() { handleAsyncUpdate(); }

private:
    void handleAsyncUpdate() override
    {
        juce::MemoryBlock blob;
        {
            const juce::ScopedLock lock (slotLock);
            if (! hasPending)
                return;
            blob.swapWith (pending);
            hasPending = false;
        }
        apply (blob);
    }

    Apply apply;
    juce::CriticalSection slotLock;
    juce::MemoryBlock pending;
    bool hasPending = false;
};
} // namespace vd
