#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

namespace vdtest
{
/** A process that is gone, or only a zombie waiting for whoever reaps orphans here. */
inline bool processGone (int pid)
{
    if (::kill (pid, 0) != 0)
        return true;
    auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
    return afterName.startsWith ("Z");
}
} // namespace vdtest
