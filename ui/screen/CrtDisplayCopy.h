#pragma once

#include <utility>
#include <vector>

#include "core/notes/Notes.h"

namespace vd::crt
{
/** The result roll's pitch range (low, high) for the shaped notes: one semitone of margin around
    their range, widened to at least an octave around its middle; 47 to 73 with no notes. */
std::pair<int, int> rollRange (const std::vector<vd::ShapedNote>& shaped);
} // namespace vd::crt
