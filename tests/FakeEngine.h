#pragma once

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

#include "core/engine/EngineJob.h"
#include "tests/JucePrinters.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"

namespace vdtest
{
/** A stand-in engine in a temporary folder: "python" is a shell script that records its
    arguments (one a line, in args.txt, which appears whole) and runs the engine script with /bin/sh, and the engine
    script is whatever shell text the test gives. VD_PYTHON and VD_ENGINE point at them while the
    object lives. In the engine text, $DIR is the folder. */
class FakeEngine
{
public:
    explicit FakeEngine (const std::string& engineBody)
    {
        python().replaceWithText (
            "#!/bin/sh\n"
            // Written aside and renamed, so a test that waits for args.txt never reads it half-written.
            "d=\"$(dirname \"$0\")\"\n"
            "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args.txt.part\"\n"
            "mv -f \"$d/args.txt.part\" \"$d/args.txt\"\n"
            "shift\n"
            "exec /bin/sh \"$@\"\n",
            false, false, "\n");
        python().setExecutePermission (true);
        setEngine (engineBody);
        env.set ("VD_PYTHON", python().getFullPathName());
        env.set ("VD_ENGINE", script().getFullPathName());
    }

    /** Only while no run is going on. */
    void setEngine (const std::string& body)
    {
        script().replaceWithText ("DIR='" + dir.getFullPathName() + "'\n" + juce::String (body) + "\n", false, false,
                                  "\n");
    }

    juce::File python() const { return dir.getChildFile ("python"); }
    juce::File script() const { return dir.getChildFile ("engine.sh"); }
    juce::File file (const char* name) const { return dir.getChildFile (name); }

    juce::StringArray recordedArguments() const
    {
        juce::StringArray lines;
        lines.addLines (file ("args.txt").loadFileAsString());
        lines.removeEmptyStrings (false); // addLines leaves one for the closing line feed
        return lines;
    }

private:
    TempDir folder { "vd_fake_engine" };

public:
    const juce::File dir = folder.path();

private:
    ScopedEnv env;
};

/** Records every listener call as a line of text, and checks that each came on the message thread. */
struct RecordingListener : EngineJob::Listener
{
    void engineStatus (const juce::String& text) override { add ("status:" + text); }
    void engineProgress (float f) override { add ("progress:" + juce::String (f)); }
    void engineGrid (const vd::Grid& g) override
    {
        add ("grid:" + juce::String (g.bpm) + "/" + juce::String (g.downbeat) + "/" + juce::String (g.beatsPerBar) +
             "/" + (g.found ? "found" : "notfound") + "/" + (g.steady ? "steady" : "unsteady"));
    }
    void engineNotes (std::vector<vd::Note> batch) override
    {
        add ("notes:" + juce::String ((int) batch.size()));
        batches.push_back (std::move (batch));
    }
    void engineFinished (bool ok, const juce::String& message) override
    {
        add ("finished:" + juce::String (ok ? "ok" : "failed") + ":" + message);
        ++finished;
    }

    void add (const juce::String& e)
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offMessageThread;
        events.add (e);
    }

    std::vector<int> pitchesOf (size_t batch) const
    {
        std::vector<int> p;
        for (auto& n : batches.at (batch))
            p.push_back (n.pitch);
        return p;
    }

    juce::StringArray events;
    std::vector<std::vector<vd::Note>> batches;
    int finished = 0;
    int offMessageThread = 0;
};

/** Runs the message loop until every call posted before now has been delivered. */
inline void drainMessages()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    pumpUntil ([reached] { return *reached; });
}

/** Waits for the run's final call and for its thread to end, then delivers what is still queued. */
inline bool runToEnd (EngineJob& job, RecordingListener& rec, int timeoutMs = 20000)
{
    bool ended = pumpUntil ([&] { return rec.finished > 0; }, timeoutMs) &&
                 pumpUntil ([&] { return ! job.isThreadRunning(); }, timeoutMs);
    drainMessages();
    return ended;
}
} // namespace vdtest
