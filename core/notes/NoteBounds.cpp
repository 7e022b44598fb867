/*
 * Checks notes from outside against a time limit in seconds and holds their end and loudness in
 * range, for one note or for a whole list in place.
 */
#include "core/notes/NoteBounds.h"

#include <algorithm>
#include <cmath>

#include "core/input/OutsideNumbers.h"
#include "core/input/SampleFile.h"

namespace vd
{
double noteTimeLimit (int sampleFrames, double sampleRate)
{
    if (sampleFrames > 0 && sampleRate > 0.0)
        return std::min ((double) sampleFrames / sampleRate, maxSampleSeconds);
    return maxSampleSeconds;
}

std::optional<Note> boundedNote (Note note, double limit)
{
    // The start test is negated so that a NaN start, which fails both comparisons, is refused as
    // well.
    if (! (note.start >= 0.0 && note.start < limit) || ! std::isfinite (note.end))
        return std::nullopt;
    note.end = std::clamp (note.end, 0.0, limit);
    note.loud = unitLoudness (note.loud);
    return note;
}

void keepBoundedNotes (std::vector<Note>& notes, double limit)
{
    std::size_t kept = 0;
    for (auto& n : notes)
        if (auto b = boundedNote (std::move (n), limit))
            notes[kept++] = std::move (*b);
    notes.resize (kept);
}
} // namespace vd
