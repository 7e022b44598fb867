#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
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
            [shared = shared, fn = std::move (fn)] { shared->runIfOpen (fn); });
    }

    /** Any thread: waits for a running call to end; no call runs after this. */
    void close()
    {
        const juce::ScopedLock lock (shared->lock);
        shared->open = false;
    }

private:
    friend class GatedCall;

    struct Shared
    {
        juce::CriticalSection lock;
        bool open = true;

        void runIfOpen (const std::function<void()>& fn)
        {
            const juce::ScopedLock held (lock);
            if (open)
                fn();
        }
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    JUCE_DECLARE_NON_COPYABLE (MessageGate)
};

/** One call, made once, that any thread may ask for, the audio thread included (a host automating
    a parameter): asking neither allocates nor waits, since the message is built here and posted
    again each time, as the framework's AsyncUpdater does. Requests made before the message thread
    gets to the call come together in one run; it passes the gate like every posted call. */
class GatedCall
{
public:
    GatedCall (const MessageGate& gate, std::function<void()> fn)
        : message (new Message (gate.shared, std::move (fn)))
    {
    }

    /** Any thread, without allocating: the call runs soon on the message thread, unless the gate
        is closed by then. */
    void request() noexcept
    {
        if (! message->pending.exchange (true))
            if (! message->post())
                message->pending = false;  // no message loop: the next request tries again
    }

private:
    struct Message final : juce::MessageManager::MessageBase
    {
        Message (std::shared_ptr<MessageGate::Shared> s, std::function<void()> f)
            : shared (std::move (s)), fn (std::move (f))
        {
        }

        void messageCallback() override
        {
            // Cleared first: a request made while the call runs asks for another run.
            pending = false;
            shared->runIfOpen (fn);
        }

        std::shared_ptr<MessageGate::Shared> shared;  // outlives the gate while a post is queued
        std::function<void()> fn;
        std::atomic<bool> pending { false };
    };
    // A queued post holds its own reference, so the message outlives this owner until it has run.
    juce::ReferenceCountedObjectPtr<Message> message;

    JUCE_DECLARE_NON_COPYABLE (GatedCall)
};
} // namespace vd
