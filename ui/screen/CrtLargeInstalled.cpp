#include "ui/screen/CrtScreen.h"

#include "core/engine/EngineJob.h"
#include "setup/LargeDownload.h"

// The LARGE model counts as installed when the downloader's folder holds it, or when its weights
// are in the engine's model cache.
bool CrtScreen::largeInstalled() const
{
    if (vd::LargeDownload::installed())
        return true;
    return EngineJob::cachedWeights (EngineJob::hubCache(), "large");
}
