#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vdtest
{
/** A new, empty folder in the temporary directory, removed with all it holds when the object
    goes. CTest runs tests in parallel processes, so the name carries the process id and a random
    part, and the folder is made with mkdir, which fails when the name is taken: a name that was
    merely free a moment ago may be claimed by another process at the same time. */
class TempDir
{
public:
    explicit TempDir (const juce::String& prefix = "vd_test")
    {
        auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            dir = tmp.getChildFile (prefix + "_" + juce::String ((int) getpid()) + "_"
                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            if (::mkdir (dir.getFullPathName().toRawUTF8(), 0700) == 0)
                return;
        }
        throw std::runtime_error ("cannot create a folder under " + tmp.getFullPathName().toStdString());
    }

    ~TempDir() { dir.deleteRecursively(); }

    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    const juce::File& path() const { return dir; }
    juce::File child (const juce::String& relativePath) const { return dir.getChildFile (relativePath); }

private:
    juce::File dir;
};
} // namespace vdtest
