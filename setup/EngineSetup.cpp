#include "setup/EngineSetup.h"

#include "core/engine/EngineJob.h"
#include "setup/Download.h"
#include "setup/Platform.h"

#include <cmath>
#include <cstdlib>

namespace vd
{
namespace
{
constexpr int maxLineBytes = 4000;

// The engine's interpreter and script for a support folder, by the rules of EngineJob::pythonExe
// and EngineJob::engineScript ("VD_PYTHON" and "VD_ENGINE" override), so a test's folder is
// judged exactly as the engine's own.
bool engineInstalledIn (const juce::File& supportDir)
{
    return EngineJob::pythonExeIn (supportDir).existsAsFile() && EngineJob::engineScriptIn (supportDir).existsAsFile();
}
} // namespace

EngineSetup::EngineSetup() : EngineSetup (productOptions()) {}

EngineSetup::Options EngineSetup::productOptions()
{
    Options o;
    o.catalog = EngineCatalog::inUse();
    return o;
}

EngineSetup::EngineSetup (Options o) : juce::Thread ("VD engine setup"), options (std::move (o))
{
    addListener (&network);
}

EngineSetup::~EngineSetup()
{
    // The exit request also ends a network wait (the listener) and every long loop of the run
    // checks it, so the thread is gone well before the framework would kill it.
    signalThreadShouldExit();
    killRunningTool();
    stopThread (5000);
    removeListener (&network);
    logFile.close();
    std::lock_guard<std::mutex> lock (mutex);
    running.reset();
}

juce::StringPairArray EngineSetup::toolEnvironment (const juce::File& supportDir)
{
    juce::StringPairArray env;
    env.set ("UV_PYTHON_INSTALL_DIR", supportDir.getChildFile ("python").getFullPathName());
    env.set ("UV_CACHE_DIR", supportDir.getChildFile ("_download/uv-cache").getFullPathName());
    env.set ("UV_PYTHON_PREFERENCE", "only-managed");
    env.set ("UV_NO_CONFIG", "1");
    env.set ("UV_NO_PROGRESS", "1");
    env.set ("NO_COLOR", "1");
    return env;
}

void EngineSetup::start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isThreadRunning())
        return;
    changed = false;
    {
        std::lock_guard<std::mutex> lock (mutex);
        errorText.clear();
    }
    progress = 0.0;
    state = 1;

    root = options.supportDir == juce::File() ? EngineJob::supportDir() : options.supportDir;

    // Set here, before the thread starts: setenv while other threads call getenv can crash the
    // C library. Every tool started later (and every engine run) inherits these.
    auto env = toolEnvironment (root);
    for (auto& key : env.getAllKeys())
        ::setenv (key.toRawUTF8(), env[key].toRawUTF8(), 1);

    network.rearm();
    startThread();
}

void EngineSetup::stop()
{
    signalThreadShouldExit();
    killRunningTool();
}

void EngineSetup::killRunningTool()
{
    std::lock_guard<std::mutex> lock (mutex);
    if (running != nullptr)
        running->kill();
}

bool EngineSetup::started() { return started (EngineJob::supportDir()); }

bool EngineSetup::started (const juce::File& supportDir)
{
    // Models in the Hugging Face cache (EngineJob::hasModels) count only for the engine's own folder.
    auto models = supportDir.getChildFile ("models/medium/model.safetensors").existsAsFile()
                  || (supportDir == EngineJob::supportDir() && EngineJob::hasModels());
    if (engineInstalledIn (supportDir) && models)
        return false;
    return supportDir.getChildFile ("uv/uv").existsAsFile() || supportDir.getChildFile ("_download").isDirectory();
}

juce::String EngineSetup::getErrorText() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return errorText;
}

juce::String EngineSetup::logLine (const juce::Time& t, const juce::String& text)
{
    return juce::String (t.getDayOfMonth()) + " " + t.getMonthName (true) + " " + juce::String (t.getYear()) + " "
           + juce::String (t.getHours()) + ":" + juce::String (t.getMinutes()).paddedLeft ('0', 2) + ":"
           + juce::String (t.getSeconds()).paddedLeft ('0', 2) + "  " + text + "\n";
}

void EngineSetup::openLog (const juce::File& file)
{
    logFile.close();
    if (file != juce::File())
        logFile.open (file);  // no log is no failure
}

void EngineSetup::log (const juce::String& text)
{
    // One write per line: appended whole even when an older process still writes the file.
    logFile.append (logLine (juce::Time::getCurrentTime(), text));
}

void EngineSetup::fail (const juce::String& text)
{
    log ("FAILED: " + text);
    {
        std::lock_guard<std::mutex> lock (mutex);
        errorText = text;
    }
    state = threadShouldExit() ? 0 : 3;
    changed = true;
}

bool EngineSetup::runTool (const juce::StringArray& args, double from, double to, double tau)
{
    log ("$ " + args.joinIntoString (" "));
    ChildProcessGroup* child = nullptr;
    {
        std::lock_guard<std::mutex> lock (mutex);
        running = std::make_unique<ChildProcessGroup>();
        if (! running->start (args, ChildProcessGroup::Streams::stdOutAndStdErr))
        {
            running.reset();
            log ("could not start " + args[0]);
            return false;
        }
        // A stop that came while the tool was starting found nothing to kill.
        if (threadShouldExit())
            running->kill();
        child = running.get();
    }

    auto startMs = juce::Time::getMillisecondCounterHiRes();
    auto moveProgress = [&]
    {
        auto t = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
        progress = from + (to - from) * juce::jlimit (0.0, 1.0, 1.0 - std::exp (-t / tau));
    };

    juce::MemoryBlock line;
    auto flushLine = [&]
    {
        if (line.getSize() > 0)
            log ("  " + juce::String::fromUTF8 (static_cast<const char*> (line.getData()), (int) line.getSize()));
        line.reset();
    };
    char c;
    while (child->readProcessOutput (&c, 1) == 1)
    {
        if (c == '\r' || c == '\n')
            flushLine();
        else if (line.getSize() < (size_t) maxLineBytes)
            line.append (&c, 1);
        moveProgress();
    }
    flushLine();

    // A tool that died from a signal, or still runs after the wait, has failed: only a normal
    // exit with code 0 counts.
    auto ended = child->waitForProcessToFinish (options.toolExitWaitMs);
    if (! ended)
    {
        child->kill();
        child->waitForProcessToFinish (-1);
    }
    auto clean = ended && child->exitedCleanly();
    juce::String code = ! ended ? juce::String ("none (still running)")
                                : child->endedBySignal() ? juce::String ("none (killed by a signal)")
                                                         : juce::String (child->getExitCode());
    {
        std::lock_guard<std::mutex> lock (mutex);
        running.reset();
    }
    log ("exit code " + code);

    if (threadShouldExit())
        return false;
    if (clean)
        progress = to;
    return clean;
}

bool EngineSetup::download (const juce::String& base, const juce::StringArray& parts, juce::int64 partSize,
                            juce::int64 totalSize, const juce::String& digest, const juce::File& destination,
                            double from, double to, bool countBytes)
{
    DownloadPlan plan { base, parts, partSize, totalSize, digest, destination };
    if (auto problem = planProblem (plan); problem.isNotEmpty())
    {
        // run refuses such a catalog before it starts; this keeps anything unverifiable unfetched.
        log ("download " + base + parts.joinIntoString (",") + ": " + problem);
        fail (cannotDownloadMessage);
        return false;
    }

    DownloadHooks hooks;
    hooks.shouldExit = [this] { return threadShouldExit(); };
    hooks.network = &network;
    hooks.log = [this] (const juce::String& s) { log (s); };
    hooks.onBytes = [&] (juce::int64 n, juce::int64 total)
    {
        progress = from + (to - from) * juce::jlimit (0.0, 1.0, 0.97 * (double) n / (double) total);
        if (countBytes)
        {
            bytesTotal = total;
            bytesDone = n;
        }
    };
    auto result = runDownload (plan, DownloadProfile::installer(), hooks);
    if (! result.ok())
        fail (result.message);
    return result.ok();
}

juce::String EngineSetup::uvTargetName() const
{
    return options.uvTarget.isNotEmpty() ? options.uvTarget : platform::uvTarget();
}

juce::File EngineSetup::interpreter() const { return EngineJob::pythonExeIn (root); }

bool EngineSetup::engineInstalled() const { return engineInstalledIn (root); }

juce::int64 EngineSetup::freeBytes() const
{
    return options.freeSpace ? options.freeSpace (root) : platform::bytesFreeOnVolume (root);
}
} // namespace vd
