#include "setup/Platform.h"

#include <sys/sysctl.h>
#include <sys/xattr.h>

namespace vd::platform
{
juce::String uvTarget()
{
    // Asked of the machine, not of this process: a translated Intel build still gets the native tool.
    int arm64 = 0;
    size_t size = sizeof (arm64);
    if (sysctlbyname ("hw.optional.arm64", &arm64, &size, nullptr, 0) == 0 && arm64 == 1)
        return "aarch64-apple-darwin";
    return "x86_64-apple-darwin";
}

juce::String systemDescription() { return juce::SystemStats::getOperatingSystemName(); }

juce::String cpuBrand()
{
    char brand[64] = {};
    size_t size = sizeof (brand);
    if (sysctlbyname ("machdep.cpu.brand_string", brand, &size, nullptr, 0) != 0)
        return {};
    brand[sizeof (brand) - 1] = 0;
    return juce::String (juce::CharPointer_UTF8 (brand));
}

void removeQuarantine (const juce::File& file)
{
    removexattr (file.getFullPathName().toRawUTF8(), "com.apple.quarantine", 0);
}

juce::String torchBackend() { return {}; }
} // namespace vd::platform
