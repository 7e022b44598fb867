#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
enum class UninstallResult
{
    refused,         // a transcription or the LARGE download runs: nothing deleted
    nothingToDelete, // the support folder is not there (counts as done)
    deleted,
    partial          // some files stayed; the user is told the folder's path
};

/** Deletes the engine's support folder. A "models/large" that is a link to another disk is
    unlinked first, so nothing on that disk is touched; the rest goes without following links.
    Message thread. */
UninstallResult uninstallEngine (const juce::File& supportDir, bool busy);
} // namespace vd
