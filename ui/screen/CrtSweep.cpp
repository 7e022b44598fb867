/*
 * Picks the temporary folder and removes stale engine pieces from it, counting only the files that
 * were really deleted.
 */
#include "ui/screen/CrtSweep.h"

#include "core/engine/EnginePieces.h"

namespace vd::sweep
{
juce::File sweepFolder (const std::function<juce::String (const char*)>& environment)
{
    return pieces::folder (environment);
}

int sweepOldPieces (const juce::File& folder, juce::int64 nowMs)
{
    if (! folder.isDirectory())
        return 0;
    int deleted = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, piecePattern, juce::File::findFiles))
    {
        // A piece 7 hours old gives 25200 seconds and goes; a modification time in the future
        // gives a negative age and stays.
        const double ageSeconds = (double) (nowMs - entry.getModificationTime().toMilliseconds()) * 0.001;
        // Deleting a link removes the link only, never what it points to.
        if (ageSeconds > maxPieceAgeSeconds && entry.getFile().deleteFile())
            ++deleted;
    }
    return deleted;
}
} // namespace vd::sweep
