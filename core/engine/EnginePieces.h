#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The temporary pieces the engine script writes while it transcribes: "Vardello_head_",
    "Vardello_body_" and "Vardello_tail_" + the engine's process id + ".wav" in the temporary
    folder that Python uses. The script removes them itself when it ends; an engine killed by the
    runner never gets there, so the runner removes them after it has reaped the process. */
namespace vd::pieces
{
/** The folder Python's tempfile module picks: the first of TMPDIR, TEMP and TMP whose value is
    an absolute path (empty and relative values are skipped), else "/tmp". `environment` gives a
    variable's value. */
juce::File folder (const std::function<juce::String (const char*)>& environment);

/** The piece files of the engine process with this id, whether they exist or not. */
juce::Array<juce::File> piecesOf (const juce::File& folder, int processId);

/** Deletes the pieces of an engine that has ended (links are removed, never what they point to);
    returns how many were deleted. Only for a process this caller has reaped: its id is nobody's
    while the pieces are removed. */
int removePiecesOf (const juce::File& folder, int processId);
} // namespace vd::pieces
