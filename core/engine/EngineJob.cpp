#include "core/engine/EngineJob.h"

#include "core/engine/EnginePieces.h"
#include "core/engine/EngineProtocol.h"
#include "core/input/OutsideJson.h"
#include "core/platform/UserFolders.h"

#include <algorithm>
#include <utility>

namespace
{
juce::String environmentValue (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }

juce::File homeDir() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

/** A file, or a link whose target is a file; a dangling link does not count. */
bool isPresentFile (const juce::File& f) { return f.existsAsFile(); }
} // namespace

EngineJob::EngineJob (Listener& l)
    : juce::Thread ("Vardello engine"), listener (l)
{
}

EngineJob::~EngineJob()
{
    // A call being delivered now ends first; calls still queued find the gate closed.
    endCalls();
    stop();
    const juce::ScopedLock sl (childLock);
    child.reset();
}

void EngineJob::start (const juce::File& audio, const juce::String& modelName, const juce::StringArray& instrumentNames,
                       bool tempo)
{
    stop();
    // Taken here, not when the thread begins: a stop that comes before the thread gets going
    // must find the run's calls already marked as its own, or its "CANCELLED" would be delivered.
    runGeneration = ++generation;
    tempoOnly = tempo;
    audioPath = audio;
    model = modelName;
    instruments = instrumentNames;
    pythonPath = pythonExe();
    scriptPath = engineScript();
    pieceFolder = vd::pieces::folder ([] (const char* name) { return environmentValue (name); });
    startThread();
}

void EngineJob::stop()
{
    ++generation;
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (childLock);
        if (child != nullptr)
            child->kill();
    }
    stopThread (4000);
}

void EngineJob::run()
{
    if (! (isPresentFile (pythonPath) && isPresentFile (scriptPath)))
    {
        finish (false, "ENGINE NOT INSTALLED - run the installer");
        return;
    }

    auto args = vd::protocol::commandLine (pythonPath, scriptPath, audioPath, model, tempoOnly, instruments);
    auto process = std::make_unique<vd::ChildProcessGroup>();
    // A program that exists but cannot be executed is a child that ended at once without
    // output; only a process that could not be created at all is a failed start.
    if (! process->start (args, vd::ChildProcessGroup::Streams::stdOutOnly) && ! process->failedToExecute())
    {
        finish (false, "COULD NOT START PYTHON");
        return;
    }

    {
        const juce::ScopedLock sl (childLock);
        child = std::move (process);
        // A stop that came while the child was being started found nothing to kill; without this
        // the read below would wait for the child to end by itself, past the stop's time-out.
        if (threadShouldExit())
            child->kill();
    }

    // Only this thread replaces or deletes `child`, so it may use it outside the lock; isRunning
    // reaps, so it shares the lock with kill, which must never signal a reaped child.
    auto* running = child.get();
    std::string line;
    bool droppingLine = false;
    std::vector<vd::Note> batch;
    juce::String lastError;
    bool doneSeen = false;
    auto batchClock = juce::Time::getMillisecondCounter();

    // The output is read a block at a time: one system call per byte would cost more than the
    // parsing on a long transcription's thousands of lines.
    char block[4096];
    while (! threadShouldExit())
    {
        const int got = running->readProcessOutput (block, (int) sizeof (block));
        if (got <= 0)
        {
            bool stillRunning;
            {
                const juce::ScopedLock sl (childLock);
                stillRunning = running->isRunning();
            }
            if (! stillRunning)
                break;
            juce::Thread::sleep (5);
            continue;
        }

        const char* const end = block + got;
        for (const char* at = block; at < end;)
        {
            const char* lineEnd = std::find (at, end, '\n');
            // A line longer than any the script writes is dropped whole, up to its line feed, so
            // a runaway child cannot make the buffer grow without end.
            if (! droppingLine)
                line.append (at, lineEnd);
            if (line.size() > (size_t) vd::maxJsonBytes)
            {
                line.clear();
                droppingLine = true;
            }
            if (lineEnd == end)
                break;
            at = lineEnd + 1;
            if (std::exchange (droppingLine, false))
                continue;

            auto message = vd::protocol::readLine (line);
            line.clear();
            switch (message.type)
            {
            case vd::protocol::MessageType::note:
                batch.push_back (std::move (message.note));
                break;
            case vd::protocol::MessageType::progress:
                post ([this, f = message.fraction] { listener.engineProgress (f); });
                break;
            case vd::protocol::MessageType::status:
                post ([this, t = message.text] { listener.engineStatus (t); });
                break;
            case vd::protocol::MessageType::grid:
                post ([this, g = message.grid] { listener.engineGrid (g); });
                break;
            case vd::protocol::MessageType::error:
                lastError = message.text;
                break;
            case vd::protocol::MessageType::done:
                doneSeen = true;
                break;
            case vd::protocol::MessageType::ignored:
                break;
            }

            if (vd::protocol::batchDue (juce::Time::getMillisecondCounter(), batchClock))
                flushBatch (batch, batchClock);
        }
    }

    if (! threadShouldExit())
        flushBatch (batch, batchClock);

    const auto enginePid = (int) running->processId();
    {
        const juce::ScopedLock sl (childLock);
        if (child->isRunning())
            child->kill();
        child.reset();  // reaped: the engine is gone
    }
    // A stopped engine was killed before its own clean-up could run; one that ended by itself
    // has removed its pieces already.
    vd::pieces::removePiecesOf (pieceFolder, enginePid);

    if (threadShouldExit())
        finish (false, "CANCELLED");
    else if (doneSeen)
        finish (true, {});
    else
        finish (false, lastError.isNotEmpty() ? lastError : juce::String ("ENGINE STOPPED"));
}

void EngineJob::flushBatch (std::vector<vd::Note>& batch, juce::uint32& batchClock)
{
    if (batch.empty())
        return;
    post ([this, notes = std::move (batch)]() mutable { listener.engineNotes (std::move (notes)); });
    batch.clear();
    batchClock = juce::Time::getMillisecondCounter();
}

void EngineJob::finish (bool ok, const juce::String& message)
{
    post ([this, ok, message] { listener.engineFinished (ok, message); });
}

void EngineJob::post (std::function<void()> fn)
{
    gate.post (
        [this, gen = runGeneration, fn = std::move (fn)]
        {
            if (generation.load() == gen)
                fn();
        });
}

juce::File EngineJob::supportDir()
{
    auto dir = environmentValue ("VD_SUPPORT_DIR");
    if (dir.isNotEmpty())
        return juce::File (dir);
    return supportDirFor (homeDir(), vd::platform::processEnvironment);
}

juce::File EngineJob::supportDirFor (const juce::File& home, const std::function<juce::String (const char*)>& environment)
{
    const auto inside = [] (const juce::File& base) { return base.getChildFile ("ZAMP/Vardello"); };
    const auto current = inside (vd::platform::userDataFolder (home, environment));
    const auto installed = [] (const juce::File& support) { return support.getChildFile ("venv/bin/python").existsAsFile(); };
    if (auto earlier = vd::platform::earlierUserDataFolder (home))
        if (installed (inside (*earlier)) && ! installed (current))
            return inside (*earlier);
    return current;
}

juce::File EngineJob::pythonExe() { return pythonExeIn (supportDir()); }
juce::File EngineJob::engineScript() { return engineScriptIn (supportDir()); }

juce::File EngineJob::pythonExeIn (const juce::File& support)
{
    auto path = environmentValue ("VD_PYTHON");
    return path.isNotEmpty() ? juce::File (path) : support.getChildFile ("venv/bin/python");
}

juce::File EngineJob::engineScriptIn (const juce::File& support)
{
    auto path = environmentValue ("VD_ENGINE");
    return path.isNotEmpty() ? juce::File (path) : support.getChildFile ("vd_engine.py");
}

bool EngineJob::isInstalled() { return isPresentFile (pythonExe()) && isPresentFile (engineScript()); }

bool EngineJob::hasModels()
{
    if (isPresentFile (supportDir().getChildFile ("models/medium/model.safetensors")))
        return true;

    return cachedWeights (hubCache(), "medium");
}

juce::File EngineJob::hubCacheFor (const HubVariables& v, const juce::File& home)
{
    if (v.hubCache.isNotEmpty())
        return juce::File (v.hubCache);
    if (v.hfHome.isNotEmpty())
        return juce::File (v.hfHome).getChildFile ("hub");
    if (v.xdgCacheHome.isNotEmpty())
        return juce::File (v.xdgCacheHome).getChildFile ("huggingface/hub");
    return home.getChildFile (".cache/huggingface/hub");
}

juce::File EngineJob::hubCache()
{
    return hubCacheFor ({ environmentValue ("HF_HUB_CACHE"), environmentValue ("HF_HOME"),
                          environmentValue ("XDG_CACHE_HOME") },
                        homeDir());
}

bool EngineJob::cachedWeights (const juce::File& hub, const juce::String& size)
{
    auto snapshots = hub.getChildFile ("models--MuScriptor--muscriptor-" + size + "/snapshots");
    for (const auto& entry : juce::RangedDirectoryIterator (snapshots, false, "*", juce::File::findDirectories))
        if (isPresentFile (entry.getFile().getChildFile ("model.safetensors")))
            return true;
    return false;
}
