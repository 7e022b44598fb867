/*
 * Copies the workers' progress into a plain struct for drawing. Each value is loaded separately,
 * so a worker may move on between two reads and one snapshot can pair an older state with newer
 * progress.
 */
#include "ui/screen/CrtWorkerView.h"

#include "core/engine/EngineJob.h"
#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"
#include "setup/UpdateCheck.h"
#include "ui/text/LargeDialogText.h"

namespace vd::crt
{
WorkerView readWorkers (const vd::EngineSetup& installer, const vd::LargeDownload& large, const vd::UpdateCheck& update,
                        bool engineReady)
{
    WorkerView v;
    v.largeRunning = large.isThreadRunning();
    v.largeChecking = large.state.load() == vd::LargeDownload::verifying;
    v.largeFraction = vd::largedialog::fraction (large.bytesDone.load(), large.bytesTotal.load());
    v.installerRunning = installer.isThreadRunning();
    v.installerState = installer.state.load();
    v.installerProgress = installer.progress.load();
    v.engineReady = engineReady;
    v.updateVersion = update.available().first;
    return v;
}

// The models are looked for only once the engine itself is found.
bool engineFilesPresent() { return EngineJob::isInstalled() && EngineJob::hasModels(); }

bool largeDiskMissing() { return vd::LargeDownload::onMissingDisk(); }
} // namespace vd::crt
