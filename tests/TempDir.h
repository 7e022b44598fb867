#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vdtest
{
/** A new, empty folder in the temporary directory. CTest runs tests in parallel processes, so
    the name carries the process id and a random part: a name that was merely free a moment ago
    may be taken by another process at the same time. */
inline juce::File makeTempDir (const juce::String& prefix)
{
    auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (;;)
    {
        auto dir = tmp.getChildFile (prefix + "_" + juce::String ((int) getpid()) + "_"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        // mkdir fails when the folder exists, so two processes can never share one.
        if (! dir.exists() && ::mkdir (dir.getFullPathName().toRawUTF8(), 0700) == 0)
            return dir;
    }
}
} // namespace vdtest
