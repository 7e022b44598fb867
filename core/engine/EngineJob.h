#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/engine/MessageGate.h"
#include "core/notes/Notes.h"
#include "core/platform/ChildProcessGroup.h"

/** Runs one engine request at a time: the engine script as a child process under the private
    Python, its JSON lines read from standard output and reported to the listener on the message
    thread. Calls of a request that was stopped or replaced, or of a destroyed runner, are dropped.

    start, stop, the destructor and the static paths are called on the message thread. */
class EngineJob : public juce::Thread
{
public:
    /** Receives the reports of a run, always on the message thread; exactly one engineFinished
        per run that was not stopped. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void engineStatus (const juce::String& text) = 0;
        virtual void engineProgress (float fraction) = 0;
        virtual void engineGrid (const vd::Grid& grid) = 0;
        virtual void engineNotes (std::vector<vd::Note> notes) = 0;
        virtual void engineFinished (bool ok, const juce::String& message) = 0;
    };

    explicit EngineJob (Listener& listener);
    ~EngineJob() override;

    void start (const juce::File& audio, const juce::String& model,
                const juce::StringArray& instruments, bool tempoOnly);
    void stop();
    /** Any thread: no listener call runs after this returns (one being delivered ends first), and
        none is delivered again. An owner that any thread may destroy calls it before it goes. */
    void endCalls() { gate.close(); }

    // Where the engine lives. Read from the environment on every call; nothing is cached.
    static juce::File supportDir();

    /** The support folder of a user with this home folder when "VD_SUPPORT_DIR" is not set:
        ZAMP/Vardello in the system's folder for large per-user data, unless an installation
        (venv/bin/python) stands at the place an earlier release used and none at that one. */
    static juce::File supportDirFor (const juce::File& home, const std::function<juce::String (const char*)>& environment);
    static juce::File pythonExe();
    static juce::File engineScript();
    static bool isInstalled();
    static bool hasModels();

    /** The interpreter and the script for a given support folder ("VD_PYTHON" and "VD_ENGINE" win). */
    static juce::File pythonExeIn (const juce::File& support);
    static juce::File engineScriptIn (const juce::File& support);

    /** The variables the model package's hub client reads for its cache; empty when unset. */
    struct HubVariables
    {
        juce::String hubCache;     // "HF_HUB_CACHE"
        juce::String hfHome;       // "HF_HOME"
        juce::String xdgCacheHome; // "XDG_CACHE_HOME"
    };
    /** The hub client's cache (the folder of the "models--..." folders), by its rule: "HF_HUB_CACHE";
        else "HF_HOME"/hub; else "XDG_CACHE_HOME"/huggingface/hub; else home/.cache/huggingface/hub.
        An empty variable counts as unset. */
    static juce::File hubCacheFor (const HubVariables& variables, const juce::File& home);
    /** hubCacheFor with this process's environment and home folder, read on each call. */
    static juce::File hubCache();
    /** True when a snapshot of the model of this size ("medium", "large") in the hub cache holds
        its weights (links followed; a dangling one does not count). */
    static bool cachedWeights (const juce::File& hub, const juce::String& size);

private:
    void run() override;
    void post (std::function<void()> fn);

    void flushBatch (std::vector<vd::Note>& batch, juce::uint32& batchClock);
    void finish (bool ok, const juce::String& message);

    vd::MessageGate gate;  // every listener call passes it; closed when the destructor begins
    Listener& listener;
    // The request: written by start while the thread is stopped, read by the run.
    juce::File audioPath;
    juce::String model;
    juce::StringArray instruments;
    bool tempoOnly = false;
    // The environment is read on the message thread in start, never on the run thread: another
    // thread's setenv (the installer's) would race a getenv there.
    juce::File pythonPath;
    juce::File scriptPath;
    juce::File pieceFolder;  // where the engine writes its temporary pieces
    std::atomic<std::int32_t> generation { 0 };
    int runGeneration = 0;                        // the generation start gave this run
    juce::CriticalSection childLock;              // guards child; recursive
    std::unique_ptr<vd::ChildProcessGroup> child; // in its own process group, killed as a group

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineJob)
};
