#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "setup/LargeManifest.h"
#include "setup/NetworkStop.h"

namespace vd
{
/** Fetches the optional LARGE model into its folder (which may be a link to another disk): reads
    the manifest, downloads the parts into "model.safetensors.download" (resuming from its size),
    verifies the digest, writes "config.json" (when the manifest has a "config" object) and gives
    the weights their final name.

    One per process, shared by every instance; across processes that share the support folder,
    one at a time: a run holds the folder's LARGE lock to its end, and a run that finds it held
    touches nothing and fails with busyMessage. The message thread starts and cancels it and reads
    the atomics; errorText is read under mutex; the thread body writes the rest. */
class LargeDownload : public juce::Thread
{
public:
    enum State : int
    {
        idle = 0,
        downloading = 1,
        verifying = 2,
        done = 3,
        failed = 4
    };

    /** What the download depends on outside itself; tests replace each. */
    struct Options
    {
        std::function<juce::File()> folder;                      // the LARGE folder
        std::function<juce::String()> baseUrl;                   // ends in exactly one "/"
        std::function<juce::int64 (const juce::File&)> freeBytes;  // free bytes on a folder's volume
        std::function<juce::File()> lockFolder;  // where the lock lives; empty: the LARGE folder's parent
        static Options defaults();
    };

    LargeDownload();
    explicit LargeDownload (Options options);
    /** Stops the thread, waiting at most 3000 ms: every wait of the run (the network, the
        hashing) ends on the exit request well within that. */
    ~LargeDownload() override;

    /** Starts a run; does nothing while the thread runs. Message thread: the folder and the base
        address are resolved here, because their environment variables must not be read on the
        download's thread while the installer's start sets variables on this one. */
    void start();
    /** Asks the run to stop; does not wait. Message thread. */
    void cancel();
    juce::String error() const;

    std::atomic<int> state { idle };
    std::atomic<juce::int64> bytesDone { 0 };
    std::atomic<juce::int64> bytesTotal { expectedSize };
    std::atomic<bool> changed { false };

    static constexpr juce::int64 expectedSize = 5465642136;
    static constexpr juce::int64 spareBytes = 209715200;

    /** Another process downloads the LARGE model of this support folder right now. */
    static constexpr const char* busyMessage = "ALREADY DOWNLOADING IN ANOTHER VARDELLO";

    /** "VD_LARGE_URL" when set, else the maker's download service; one trailing "/". */
    static juce::String baseUrl();
    /** The absolute path in "VD_LARGE_DIR" when set, else models/large in the support folder. */
    static juce::File folder();

    // About the default folder, or about the folder given.
    static bool onMissingDisk();
    static bool onMissingDisk (const juce::File& largeFolder);
    static bool installed();
    static bool installed (const juce::File& largeFolder);
    static bool partialExists();
    static bool partialExists (const juce::File& largeFolder);

    /** "NOT ENOUGH DISK SPACE (G GB NEEDED)" for the bytes still to fetch. */
    static juce::String diskSpaceMessage (juce::int64 missingBytes);

private:
    void run() override;
    void fail (const juce::String& text);
    void endStopped();
    /** config.json from the manifest's "config" object; with none, no config.json at all. */
    bool writeConfig (const juce::File& largeFolder, const juce::var& config);

    Options options;
    NetworkStop network;  // listens to this thread's exit request
    // The request: written by start while the thread is stopped, read by run.
    juce::String runBase;
    juce::File runFolder;
    juce::File runLockFolder;
    mutable std::mutex mutex;
    juce::String errorText;  // guarded by mutex

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeDownload)
};
} // namespace vd
