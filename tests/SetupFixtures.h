#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/platform/ChildProcessGroup.h"
#include "tests/RunTool.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

/** Fixtures of the download and installer tests: the local HTTP server and files made by Python (an independent source for digests and archives). */
namespace vdtest
{
/** The path of a file under tests/fixtures. */
juce::File fixture (const char* name);

/** SHA-256 of a file as computed by Python's hashlib. */
juce::String pythonSha256 (const juce::File& file);

/** Writes size pseudo-random bytes (a fixed sequence for each seed). */
void writeNoise (const juce::File& file, juce::int64 size, int seed);

/** Makes file a sparse file of size bytes (zeros that take no room on disk), replacing it. */
bool makeSparseFile (const juce::File& file, juce::int64 size);

/** How long destroying a worker takes, in milliseconds. A worker thread still busy after its
    owner's wait is killed by the framework, which ends the whole process on Linux: a test that
    gets past this at all shows that did not happen, and the time shows the stop came well within
    the wait. */
template <typename Worker>
double destroyTimed (std::unique_ptr<Worker>& worker)
{
    auto start = juce::Time::getMillisecondCounterHiRes();
    worker.reset();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** The local HTTP server (tests/fixtures/http_server.py) as a child process. */
class LocalServer
{
public:
    /** Serves root with the server's options (e.g. "--ignore-range"); logs into its own file. */
    LocalServer (const juce::File& root, const juce::StringArray& options = {});
    ~LocalServer();

    int port() const { return portNumber; }
    juce::String base() const { return "http://127.0.0.1:" + juce::String (portNumber) + "/"; }

    struct Request
    {
        juce::String path, range;  // range empty when no Range header came
    };
    std::vector<Request> requests() const;
    void clearLog() const { logFile.replaceWithText (""); }

private:
    TempDir logFolder { "vd_server_log" };
    juce::File logFile = logFolder.child ("requests.jsonl");
    vd::ChildProcessGroup process;
    int portNumber = 0;
};

/** Sets RLIMIT_FSIZE for this process (SIGXFSZ ignored) so that files cannot grow past the limit,
    as on a full disk; restored at the end. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (juce::int64 bytes);
    ~ScopedFileSizeLimit();

private:
    juce::int64 oldCurrent = 0, oldMax = 0;
};
} // namespace vdtest
