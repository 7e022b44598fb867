#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

#include "tests/MessagePump.h"

namespace vdtest
{
/** Runs the message loop until pred() holds or the time-out passes; true when it held. */
inline bool pumpUntil (const std::function<bool()>& pred, int timeoutMs = 10000)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! pred())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runMessagesFor (5);
    }
    return true;
}

/** Runs the message loop until every message posted before this call has been handled (one turn
    of the loop), at most timeoutMs; true when it got there. */
inline bool runATurn (int timeoutMs = 5000)
{
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { reached->store (true); });
    return pumpUntil ([reached] { return reached->load(); }, timeoutMs);
}

inline juce::File sourceDir() { return juce::File (VARDELLO_SOURCE_DIR); }
inline juce::File binaryDir() { return juce::File (VARDELLO_BINARY_DIR); }
} // namespace vdtest
