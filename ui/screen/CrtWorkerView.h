#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
class EngineSetup;
class LargeDownload;
class UpdateCheck;
} // namespace vd

// What the chrome shows of the shared background workers, read once per frame.
namespace vd::crt
{
struct WorkerView
{
    bool largeRunning = false;
    bool largeChecking = false;     // the finished file is being verified
    double largeFraction = 0.0;     // bytes done / bytes total, 0..1 (0 without a total)
    bool installerRunning = false;
    int installerState = 0;         // 0 idle, 1 running, 2 done, 3 failed
    double installerProgress = 0.0; // 0..1
    bool engineReady = false;       // the engine is installed with its models
    juce::String updateVersion;     // a newer version, or empty
};

/** Reads the workers' threads and states and the update check's result; engineReady is passed in
    because finding it out reads the file system (see FilesCheck). */
WorkerView readWorkers (const vd::EngineSetup& installer, const vd::LargeDownload& large, const vd::UpdateCheck& update,
                        bool engineReady);

/** Whether the engine is installed with its models: looks at the files (a few stats and a folder
    listing, too slow for every frame). */
bool engineFilesPresent();

/** An answer that reads the file system, kept for a while so the frame loop asks it at most once
    per `period` seconds. Message thread only. */
class FilesCheck
{
public:
    explicit FilesCheck (double periodSeconds = 1.0) : period (periodSeconds) {}

    /** The kept answer, or look() called afresh when none is kept, `period` has passed since the
        last look or the clock went back. */
    template <typename Look>
    bool get (double now, Look&& look)
    {
        if (! known || now - lookedAt >= period || now < lookedAt)
        {
            answer = look();
            lookedAt = now;
            known = true;
        }
        return answer;
    }

private:
    double period;
    double lookedAt = 0.0;
    bool known = false;
    bool answer = false;
};

/** Whether the LARGE folder is a link to a disk that is not connected. */
bool largeDiskMissing();
} // namespace vd::crt
