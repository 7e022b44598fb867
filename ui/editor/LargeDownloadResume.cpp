#include "ui/screen/CrtUiSettings.h"

#include "setup/LargeDownload.h"

namespace vd::crt
{
void resumeLargeDownload (vd::LargeDownload& download)
{
    if (! vd::LargeDownload::partialExists() || download.isThreadRunning())
        return;
    if (juce::SystemStats::getEnvironmentVariable ("VD_SNAP_WINDOW", {}).isNotEmpty())
        return;
    // Looked at again right before starting: another window may have started it meanwhile.
    if (! download.isThreadRunning())
        download.start();
}
} // namespace vd::crt
