#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The sweep of engine pieces that an interrupted job left in the system's temporary directory.
// Pure over its inputs (environment, folder, clock); any thread.
namespace vd::sweep
{
/** Pieces older than this are taken as left behind: no job runs for six hours. */
constexpr double maxPieceAgeSeconds = 21600.0;

/** Names of the pieces: a tag and a process or instance id between underscores. The installer's
    "Vardello_selftest.wav" has one underscore after the prefix and does not match. */
constexpr const char* piecePattern = "Vardello_*_*.wav";

/** The folder to sweep: the first of TMPDIR, TEMP and TMP whose value is an absolute path (empty
    and relative values are skipped), else "/tmp". `environment` gives a variable's value. */
juce::File sweepFolder (const std::function<juce::String (const char*)>& environment);

/** Deletes the files directly in `folder` (links followed, no sub-folders) matching the piece
    pattern whose last modification is more than maxPieceAgeSeconds before nowMs (milliseconds
    since 1970). Returns how many were deleted; a folder that does not exist deletes nothing. */
int sweepOldPieces (const juce::File& folder, juce::int64 nowMs);
} // namespace vd::sweep
