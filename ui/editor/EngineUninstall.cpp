/*
 * Deletes the engine folder after two checks that can end the call with nothing removed.
 */
#include "ui/editor/EngineUninstall.h"

namespace vd
{
UninstallResult uninstallEngine (const juce::File& supportDir, bool busy)
{
    if (busy)
        return UninstallResult::refused;
    if (supportDir.getFullPathName().isEmpty() || ! supportDir.isDirectory())
        return UninstallResult::nothingToDelete;

    auto large = supportDir.getChildFile ("models/large");
    if (large.isSymbolicLink())
        large.deleteFile(); // removes the link itself, never its target

    // A false result can follow a partly finished delete, hence partial rather than refused.
    return supportDir.deleteRecursively (false) ? UninstallResult::deleted : UninstallResult::partial;
}
} // namespace vd
