/*
 * Answers from uname and the proc file system, with a fallback wherever the system gives no
 * answer.
 */
#include "setup/Platform.h"

#include <sys/utsname.h>

namespace vd::platform
{
juce::String uvTarget()
{
    utsname u {};
    juce::String machine = uname (&u) == 0 ? juce::String (u.machine) : juce::String();
    if (machine == "aarch64" || machine == "arm64")
        return "aarch64-unknown-linux-gnu";
    // Every other machine name ends here, and so does a failed uname, whose empty text matches
    // neither name above.
    return "x86_64-unknown-linux-gnu";
}

juce::String systemDescription()
{
    utsname u {};
    if (uname (&u) != 0)
        return "Linux";
    return juce::String (u.sysname) + " " + juce::String (u.release);
}

juce::String cpuBrand()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/cpuinfo").loadFileAsString());
    // The first matching line decides: "model name : X" gives "X".
    for (auto& line : lines)
        if (line.startsWith ("model name"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

void removeQuarantine (const juce::File&)
{
    // Linux has no download quarantine: nothing to remove.
}

juce::String torchBackend() { return "auto"; }
} // namespace vd::platform
