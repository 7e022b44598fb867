#pragma once

#include <optional>
#include <vector>

#include "core/notes/Notes.h"

// Where a note from outside (an engine line, a saved project) may lie before the document takes
// it. Everything downstream (shaping, the preview, the screen, the MIDI file) turns seconds into
// samples, pixels and ticks; a note bounded by its sample keeps all of that in range. Pure; any
// thread.
namespace vd
{
/** The seconds a note may reach: the loaded sample's length, or, with no sample loaded, the
    longest stretch of a file that is ever read (maxSampleSeconds). */
double noteTimeLimit (int sampleFrames, double sampleRate);

/** The note as the document keeps it, or nothing when it has no place in the sample: its start
    must be a number from 0 up to (not including) `limit`, its end a finite number. The end is held
    within 0..limit: the engine rounds times to 4 decimals, so a real note may end a little past
    the sample's last frame, and a saved record does too. The loudness is held within 0..1. */
std::optional<Note> boundedNote (Note note, double limit);

/** Keeps the notes that have a place in the sample, bounded as above, in their order. */
void keepBoundedNotes (std::vector<Note>& notes, double limit);
} // namespace vd
