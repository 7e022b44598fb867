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

/** Reads the workers' threads and states, the engine's files and the update check's result. */
WorkerView readWorkers (const vd::EngineSetup& installer, const vd::LargeDownload& large, const vd::UpdateCheck& update);

/** Whether the LARGE folder is a link to a disk that is not connected. */
bool largeDiskMissing();
} // namespace vd::crt
