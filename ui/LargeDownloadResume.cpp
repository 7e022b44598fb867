#include "ui/CrtUiSettings.h"

#include "setup/LargeDownload.h"

namespace vd::crt
{
void resumeLargeDownload (vd::LargeDownload&)
{
    // The downloader has no partial-file state yet, so there is nothing to resume.
}
} // namespace vd::crt
