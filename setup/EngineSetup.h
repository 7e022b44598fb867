#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/platform/ChildProcessGroup.h"
#include "setup/AppendFile.h"
#include "setup/EngineCatalog.h"
#include "setup/NetworkStop.h"
#include "setup/SupportFolderLock.h"

namespace vd
{
/** Installs the AI engine into the support folder: the uv tool, a managed Python, the environment
    with the model package, the MEDIUM model and the engine script, proven by a test run and logged
    in install-log.txt. One per process (juce::SharedResourcePointer); an installation that was
    stopped or failed continues from its partial files when it is started again. Processes that
    share the support folder (two hosts, or a host with a process per plug-in) install one at a
    time: a run holds the folder's install lock from its start to its end, and a run that finds
    it held changes nothing and fails with busyMessage.

    The message thread calls start, stop and the destructor and reads the atomics; errorText is
    read through getErrorText. Everything else runs on the installer's own thread. */
class EngineSetup : public juce::Thread
{
public:
    /** What tests may replace; the defaults are the product's. */
    struct Options
    {
        EngineCatalog catalog = EngineCatalog::builtIn();
        juce::File supportDir;  // empty: EngineJob::supportDir() at each start
        std::function<juce::int64 (const juce::File&)> freeSpace;  // empty: the volume's free bytes
        juce::String uvTarget;        // empty: this machine's
        juce::MemoryBlock engineScript;  // empty: the script stored in the plug-in
        int toolExitWaitMs = 10000;   // how long a tool may take to exit after its output ended
    };

    /** The product's installer: productOptions(). */
    EngineSetup();
    explicit EngineSetup (Options options);
    ~EngineSetup() override;

    /** Message thread, while the thread is not running: clears the outcome, sets the tools'
        environment and starts the thread. */
    void start();

    /** Asks the thread to exit and kills the running tool's process group; does not wait. */
    void stop();

    /** The failure of a build whose catalog has no published sizes and digests for what is still
        to be fetched; it comes before anything is created. */
    static constexpr const char* cannotDownloadMessage = "THIS BUILD CANNOT DOWNLOAD THE ENGINE";

    /** Another process installs into the same support folder right now. */
    static constexpr const char* busyMessage = "ALREADY INSTALLING IN ANOTHER VARDELLO";

    /** An earlier installation began and is not complete (the engine dialog's wording). */
    static bool started();
    static bool started (const juce::File& supportDir);

    juce::String getErrorText() const;

    /** The defaults with the catalog in use (EngineCatalog::inUse). */
    static Options productOptions();

    /** One install-log line: "5 Mar 2026 9:07:03  text\n". */
    static juce::String logLine (const juce::Time& when, const juce::String& text);

    /** The tools' environment for a support folder, in the order it is set. */
    static juce::StringPairArray toolEnvironment (const juce::File& supportDir);

    /** The package install: uv pip install --python PY --only-binary :all: [--torch-backend B] PACKAGE,
        the torch backend only when the catalog names one. */
    static juce::StringArray packageInstallCommand (const juce::File& uv, const juce::File& python,
                                                    const EngineCatalog& catalog);

    /** Runs one tool to its end, its output line by line into the log; progress follows
        1 - exp(-t / tau) from `from` towards `to`. True only for a clean exit with code 0 while no
        stop was asked. Installer thread (or a test while the thread is not running). */
    bool runTool (const juce::StringArray& args, double from, double to, double tau);

    /** Appends one time-stamped line to the open log. */
    void log (const juce::String& text);

    /** Opens (or, with an empty file, closes) the log for appending; run does this itself. */
    void openLog (const juce::File& file);

    std::atomic<int> state { 0 };  // 0 idle, 1 running, 2 done, 3 failed
    std::atomic<int> step { 0 };   // 0 uv, 1 Python, 2 package, 3 MEDIUM, 4 script and test run
    std::atomic<double> progress { 0.0 };
    std::atomic<juce::int64> bytesDone { 0 };
    std::atomic<juce::int64> bytesTotal { 0 };
    std::atomic<bool> changed { false };

private:
    void run() override;
    void runSteps();
    bool installUv (const juce::File& downloads);
    bool installMedium (const juce::File& downloads);
    bool download (const juce::String& base, const juce::StringArray& parts, juce::int64 partSize,
                   juce::int64 totalSize, const juce::String& digest, const juce::File& destination, double from,
                   double to, bool countBytes);
    void fail (const juce::String& text);
    void killRunningTool();

    juce::String uvTargetName() const;
    juce::File interpreter() const;
    bool engineInstalled() const;
    juce::int64 freeBytes() const;

    NetworkStop network;       // listens to this thread's exit request
    mutable std::mutex mutex;  // guards errorText and running
    juce::String errorText;
    std::unique_ptr<ChildProcessGroup> running;
    AppendFile logFile;
    std::unique_ptr<SupportFolderLock> folderLock;  // held for the whole run

    Options options;
    juce::File root;  // the support folder of the current run, fixed by start

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineSetup)
};
} // namespace vd
