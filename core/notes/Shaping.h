#pragma once

#include <vector>

#include "core/notes/Notes.h"

namespace vd
{
/** Filters and reshapes raw notes with the shaping settings: family filter, minimum length,
    transpose, quantize towards the grid, minimum duration, velocity from loudness, legato and
    the removal of overlaps. The result is sorted by start, then pitch, and holds no two
    overlapping notes of one instrument and pitch.

    Pure: no state, no locks; any thread. Pass a grid prepared with `shapingGrid`. */
std::vector<ShapedNote> shape (const std::vector<Note>& notes, const Grid& grid, const ShapeSettings& settings);

/** The family mask actually applied: a mask that names none of the families present is dropped,
    so asking only for absent families filters nothing. With no notes the mask stays. */
std::uint32_t effectiveFamilyMask (std::uint32_t requested, std::uint32_t detected, bool hasNotes);
} // namespace vd
