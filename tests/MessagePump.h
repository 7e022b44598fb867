#pragma once

#include <juce_events/juce_events.h>

#if JUCE_MAC
 #include <CoreFoundation/CoreFoundation.h>
#endif

// Runs the message loop from inside a test body or a benchmark, on the message thread. The
// product is built without modal loops, so the framework leaves out its nested run loop
// (runDispatchLoopUntil). On Linux and Windows its own dispatcher of one message, which that loop
// and the main loop call, is still there; on macOS the framework's messages arrive through the
// main run loop, which can be run directly.
#if JUCE_IOS || JUCE_ANDROID
 #error "the message pump of the tests is written for Linux, Windows and macOS"
#endif

#if ! JUCE_MAC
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
#endif

namespace vdtest
{
#if ! JUCE_MAC
namespace pump
{
 #if JUCE_MAJOR_VERSION >= 8
using juce::detail::dispatchNextMessageOnSystemQueue;
 #else
using juce::dispatchNextMessageOnSystemQueue;
 #endif
} // namespace pump
#endif

/** Handles messages as they arrive for about `ms` milliseconds. Message thread. */
inline void runMessagesFor (int ms)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + ms;
   #if JUCE_MAC
    do
        CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.001, true);
    while (juce::Time::currentTimeMillis() < end);
   #else
    do
    {
        if (! pump::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
   #endif
}

/** Handles the messages already waiting (and those they post in turn), then returns at once; at
    most `limit` of them, so a message that keeps posting itself cannot hold the caller forever.
    Message thread. */
inline void runPendingMessages (int limit = 10000)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
   #if JUCE_MAC
    for (int i = 0; i < limit; ++i)
        if (CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.0, true) != kCFRunLoopRunHandledSource)
            return;
   #else
    for (int i = 0; i < limit; ++i)
        if (! pump::dispatchNextMessageOnSystemQueue (true))
            return;
   #endif
}
} // namespace vdtest
