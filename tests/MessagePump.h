#pragma once

#include <juce_events/juce_events.h>

// Runs the message loop from inside a test body or a benchmark, on the message thread. The
// product is built without modal loops, so the framework leaves out its nested run loop
// (runDispatchLoopUntil); its own dispatcher of one message, which that loop and the main loop
// call, is still there on Linux and Windows.
#if JUCE_MAC || JUCE_IOS || JUCE_ANDROID
 #error "the message pump of the tests is written for Linux and Windows"
#endif

namespace juce
{
#if JUCE_MAJOR_VERSION >= 8
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace detail
#else
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#endif
} // namespace juce

namespace vdtest
{
/** Handles messages as they arrive for about `ms` milliseconds. Message thread. */
inline void runMessagesFor (int ms)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
   #if JUCE_MAJOR_VERSION >= 8
    using juce::detail::dispatchNextMessageOnSystemQueue;
   #else
    using juce::dispatchNextMessageOnSystemQueue;
   #endif
    const auto end = juce::Time::currentTimeMillis() + ms;
    do
    {
        if (! dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
}
} // namespace vdtest
