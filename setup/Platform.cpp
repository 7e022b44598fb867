#include "setup/Platform.h"

#include <sys/statvfs.h>

// The services that POSIX answers alike on macOS and Linux.
namespace vd::platform
{
juce::File linkTarget (const juce::File& link) { return link.getLinkedTarget(); }

juce::int64 bytesFreeOnVolume (const juce::File& where)
{
    auto f = where;
    while (! f.exists() && f.getParentDirectory() != f)
        f = f.getParentDirectory();
    struct statvfs s {};
    if (statvfs (f.getFullPathName().toRawUTF8(), &s) != 0)
        return 0;
    return (juce::int64) s.f_bavail * (juce::int64) s.f_frsize;
}

juce::String tarProgram() { return "/usr/bin/tar"; }
} // namespace vd::platform
