#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <signal.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// What every fuzz target shares: the entry points libFuzzer calls (ReplayMain.cpp calls the same
// two), a scratch folder of this process, and the way a target reports a broken promise.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace vdfuzz
{
/** A broken promise of the code under test (not a sanitizer report): printed, then the process
    aborts, which libFuzzer records as a crash with the input that caused it. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "==vardello fuzz== check failed: %s\n", what);
    std::abort();
}

inline void require (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

/** A folder of this process alone in a temporary place, made on the first call and removed
    with what it holds when the process ends normally. Several fuzzing workers and parallel
    CTest runs share that place, hence the process id in the name. */
inline const juce::File& scratchFolder()
{
    struct Folder
    {
        Folder()
        {
            // A memory file system where there is one: the targets' saves flush to the disk.
            juce::File shm ("/dev/shm");
            auto parent = shm.isDirectory() && shm.hasWriteAccess()
                              ? shm
                              : juce::File::getSpecialLocation (juce::File::tempDirectory);
            // A fuzzing process that crashed (libFuzzer's fork mode goes on with a new one)
            // left its folder behind: the folders of processes that are gone go now.
            for (auto& left : parent.findChildFiles (juce::File::findDirectories, false, "vardello_fuzz_*"))
            {
                const auto pid = left.getFileName().fromLastOccurrenceOf ("_", false, false).getIntValue();
                if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH)
                    left.deleteRecursively();
            }
            dir = parent.getChildFile ("vardello_fuzz_" + juce::String ((int) ::getpid()));
            dir.deleteRecursively();
            if (! dir.createDirectory())
                fail ("cannot make the scratch folder");
        }
        ~Folder() { dir.deleteRecursively(); }
        juce::File dir;
    };
    static Folder folder;
    return folder.dir;
}

/** Points the engine's, the models' and the LARGE download's folders at empty folders of this
    process: a target must never find a real engine installed (loading a sample would then start
    a tempo detection in a child process) nor touch the user's models. Call before anything reads
    them, in LLVMFuzzerInitialize. */
inline void isolateFromTheUsersFolders()
{
    auto support = scratchFolder().getChildFile ("support");
    auto hub = scratchFolder().getChildFile ("hub");
    support.createDirectory();
    hub.createDirectory();
    ::setenv ("VD_SUPPORT_DIR", support.getFullPathName().toRawUTF8(), 1);
    ::setenv ("HF_HUB_CACHE", hub.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VD_LARGE_DIR", support.getChildFile ("models/large").getFullPathName().toRawUTF8(), 1);
}
} // namespace vdfuzz
