/*
 * Ends a job's thread on destruction and finds the engine's files, whose paths all hang from one
 * support folder.
 */
#include "core/EngineJob.h"

EngineJob::EngineJob (Listener& l)
    : juce::Thread ("Vardello engine"), alive (std::make_shared<std::atomic<bool>> (true)), listener (l)
{
}

EngineJob::~EngineJob()
{
    // Cleared before the thread stops; the flag is shared, so a holder of the pointer can still
    // read it once this object is gone.
    alive->store (false);
    stop();
}

void EngineJob::start (const juce::File&, const juce::String&, const juce::StringArray&, bool) {}

void EngineJob::stop()
{
    ++generation;
    // Waits up to four seconds for the thread to exit before JUCE ends it by force.
    stopThread (4000);
}

void EngineJob::run() {}
void EngineJob::post (std::function<void()>) {}

juce::File EngineJob::supportDir()
{
    auto dir = juce::SystemStats::getEnvironmentVariable ("VD_SUPPORT_DIR", {});
    if (dir.isNotEmpty())
        return juce::File (dir);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Library/Application Support/ZAMP/Vardello");
}

juce::File EngineJob::pythonExe() { return supportDir().getChildFile ("venv/bin/python"); }
juce::File EngineJob::engineScript() { return supportDir().getChildFile ("vd_engine.py"); }
bool EngineJob::isInstalled() { return pythonExe().existsAsFile() && engineScript().existsAsFile(); }
bool EngineJob::hasModels() { return false; }
