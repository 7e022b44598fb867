#pragma once

#include <juce_events/juce_events.h>

#include <functional>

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

inline juce::File sourceDir() { return juce::File (VARDELLO_SOURCE_DIR); }
inline juce::File binaryDir() { return juce::File (VARDELLO_BINARY_DIR); }
} // namespace vdtest
