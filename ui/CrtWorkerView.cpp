#include "ui/CrtWorkerView.h"

#include "core/EngineJob.h"
#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"
#include "setup/UpdateCheck.h"

// The installer and the LARGE download report only whether their threads run for now; their
// states, progress and byte counts are read here once they publish them.
namespace vd::crt
{
WorkerView readWorkers (const vd::EngineSetup& installer, const vd::LargeDownload& large, const vd::UpdateCheck& update)
{
    WorkerView v;
    v.largeRunning = large.isThreadRunning();
    v.installerRunning = installer.isThreadRunning();
    v.engineReady = EngineJob::isInstalled() && EngineJob::hasModels();
    v.updateVersion = update.available().first;
    return v;
}

bool largeDiskMissing() { return false; }
} // namespace vd::crt
