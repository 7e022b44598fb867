#include "setup/LargeDownload.h"
#include "setup/MakerService.h"

#include "core/engine/EngineJob.h"
#include "core/platform/JuceCompat.h"
#include "core/platform/SafeSave.h"
#include "setup/Download.h"
#include "setup/NetworkAnswer.h"
#include "setup/Platform.h"
#include "setup/SizeArithmetic.h"
#include "setup/SupportFolderLock.h"

namespace vd
{
namespace
{
constexpr const char* kPartial = "model.safetensors.download";
constexpr const char* kWeights = "model.safetensors";

/** The manifest's text, or empty when it cannot be had or is no answer a manifest could be. */
juce::String fetchManifest (const juce::String& base, NetworkStop& network)
{
    int status = 0;
    auto in = openPart (base + "manifest.json", 0, DownloadProfile::large(), &status, &network);
    if (in == nullptr || (status != 0 && status != 200))
        return {};
    return readAnswer (*in);
}
} // namespace

LargeDownload::Options LargeDownload::Options::defaults()
{
    Options o;
    o.folder = [] { return LargeDownload::folder(); };
    o.baseUrl = [] { return LargeDownload::baseUrl(); };
    o.freeBytes = [] (const juce::File& f) { return platform::bytesFreeOnVolume (f); };
    o.lockFolder = [] { return EngineJob::supportDir(); };
    return o;
}

LargeDownload::LargeDownload() : LargeDownload (Options::defaults()) {}

LargeDownload::LargeDownload (Options o) : juce::Thread ("VD large model download"), options (std::move (o))
{
    addListener (&network);
}

LargeDownload::~LargeDownload()
{
    stopThread (3000);
    removeListener (&network);
}

void LargeDownload::start()
{
    if (isThreadRunning())
        return;
    changed = false;
    {
        std::lock_guard<std::mutex> lock (mutex);
        errorText.clear();
    }
    state = downloading;
    runBase = options.baseUrl();
    runFolder = options.folder();
    runLockFolder = options.lockFolder ? options.lockFolder() : runFolder.getParentDirectory();
    network.rearm();
    startThread();
}

void LargeDownload::cancel() { signalThreadShouldExit(); }

juce::String LargeDownload::error() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return errorText;
}

void LargeDownload::fail (const juce::String& text)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        errorText = text;
    }
    state = failed;
    changed = true;
}

void LargeDownload::endStopped()
{
    state = idle;
    changed = true;
}

juce::String LargeDownload::baseUrl()
{
    return baseAddressFrom ("VD_LARGE_URL", vd::maker::largeModel);
}

juce::File LargeDownload::folder()
{
    auto over = juce::SystemStats::getEnvironmentVariable ("VD_LARGE_DIR", {});
    if (over.isNotEmpty() && juce::File::isAbsolutePath (over))
        return juce::File (over);
    return EngineJob::supportDir().getChildFile ("models/large");
}

bool LargeDownload::onMissingDisk (const juce::File& dir)
{
    return platform::linkTarget (dir) != dir && ! dir.isDirectory();
}
bool LargeDownload::installed (const juce::File& dir) { return dir.getChildFile (kWeights).existsAsFile(); }

bool LargeDownload::partialExists (const juce::File& dir)
{
    return ! installed (dir) && dir.getChildFile (kPartial).getSize() > 0;
}

bool LargeDownload::onMissingDisk() { return onMissingDisk (folder()); }
bool LargeDownload::installed() { return installed (folder()); }
bool LargeDownload::partialExists() { return partialExists (folder()); }

juce::String LargeDownload::diskSpaceMessage (juce::int64 missingBytes)
{
    return "NOT ENOUGH DISK SPACE (" + juce::String ((double) missingBytes / 1.0e9 + 0.2, 1) + " GB NEEDED)";
}

bool LargeDownload::writeConfig (const juce::File& dir, const juce::var& config)
{
    // The model package takes a local weights file's architecture from a config.json beside it
    // and fails on one that holds no object (a "null" file). Without a "config" object in the
    // manifest there must be no config.json, not even one left from an earlier attempt, so the
    // package falls back to its own rule for the folder.
    auto file = dir.getChildFile ("config.json");
    if (config.getDynamicObject() == nullptr)  // isObject() is true for arrays as well
        return ! file.exists() || file.deleteFile();

    auto text = vd::compat::jsonText (config, false).replace ("\r\n", "\n").replace ("\n", "\r\n");
    // Whole or not at all: a failed or short write never leaves half a config where one stood.
    return saveTextSafely (text, file);
}

void LargeDownload::run()
{
    // Held to the end of the run: a second process resuming the same partial file would write
    // at its own idea of the end, and on into the weights after this one renamed them.
    SupportFolderLock lock (runLockFolder, SupportFolderLock::largeName);
    if (! lock.held())
        return fail (lock.busy() ? busyMessage : "CANNOT WRITE THE MODELS FOLDER");

    const auto base = runBase;
    auto parse = parseLargeManifest (fetchManifest (base, network));
    if (! parse.usable())
    {
        if (threadShouldExit())
            endStopped();
        else
            fail ("NO INTERNET OR SERVER NOT REACHED");
        return;
    }
    auto& m = parse.manifest;
    bytesTotal = m.size;

    const auto dir = runFolder;
    if (onMissingDisk (dir))
        return fail ("ITS DISK IS NOT CONNECTED");
    // An installer may be making the models folder at the same moment.
    if (! makeFolder (dir))
        return fail ("CANNOT WRITE THE MODELS FOLDER");

    auto partial = dir.getChildFile (kPartial);
    auto n = partial.existsAsFile() ? partial.getSize() : 0;
    if (n > m.size)
    {
        partial.deleteFile();
        n = 0;
    }
    bytesDone = n;

    // The sum saturates: a size near 2^63 must fail this check, not wrap below every disk's space.
    if (options.freeBytes (dir) < saturatingAdd (m.size - n, spareBytes))
        return fail (diskSpaceMessage (m.size - n));

    DownloadPlan plan;
    plan.baseAddress = base;
    plan.partNames = m.parts;
    plan.partSize = m.partSize;
    plan.totalSize = m.size;
    plan.expectedDigest = m.sha256;
    plan.localFile = partial;

    DownloadHooks hooks;
    hooks.shouldExit = [this] { return threadShouldExit(); };
    hooks.network = &network;
    hooks.onBytes = [this] (juce::int64 onDisk, juce::int64) { bytesDone = onDisk; };
    hooks.onVerifying = [this] { state = verifying; };

    auto result = runDownload (plan, DownloadProfile::large(), hooks);
    if (result.end == DownloadEnd::stopped)
        return endStopped();
    if (! result.ok())
        return fail (result.message);

    // The weights get their name last: a folder holding model.safetensors counts as installed.
    if (! writeConfig (dir, m.config) || ! partial.moveFileTo (dir.getChildFile (kWeights)))
        return fail ("CANNOT WRITE THE MODELS FOLDER");
    state = done;
    changed = true;
}
} // namespace vd
