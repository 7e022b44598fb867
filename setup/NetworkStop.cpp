/*
 * Keeps the stop flag and the stream pointer in step under one mutex, so a stop cancels the
 * attached stream or makes the next attach answer false.
 */
#include "setup/NetworkStop.h"

namespace vd
{
bool NetworkStop::attach (juce::WebInputStream* stream)
{
    std::lock_guard<std::mutex> lock (mutex);
    current = stream;
    return ! isStopped.load();
}

void NetworkStop::detach()
{
    // Waits out a cancel in progress, so the stream outlives it.
    std::lock_guard<std::mutex> lock (mutex);
    current = nullptr;
}

void NetworkStop::stop()
{
    std::lock_guard<std::mutex> lock (mutex);
    isStopped = true;
    if (current != nullptr)
        current->cancel();
}

void NetworkStop::rearm() { isStopped = false; }
} // namespace vd
