#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/notes/Notes.h"

// The eight instrument families, the engine's 35 instrument names and their General MIDI programs.
namespace vd
{
constexpr int numFamilies = 8;
constexpr int synthFamily = 4;  // where a name that no family lists belongs
constexpr int numInstruments = 35;

/** "KEYS", "GUITAR", ... for 0..7. */
const char* familyName (int family);

/** The family's instrument names in table order; one shared empty list for any other index. */
const std::vector<std::string>& familyInstruments (int family);

/** The family of an instrument name; SYNTH for a name that no family lists. */
int familyOf (const std::string& inst);

/** Position of a listed name in the family table (family 0 first, each list in order): 0..34;
    -1 for a name that no family lists. Exact, case-sensitive match. */
int instrumentIndex (const std::string& inst);

/** The name at a table position 0..34. */
const std::string& instrumentName (int instrumentIndex);

/** The family of a table position 0..34. */
int familyOfIndex (int instrumentIndex);

/** Grid steps per beat for the six "grid" choices (1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32). */
const std::array<int, 6>& gridSteps();

/** 0-based General MIDI program of a name; 0 for "drums" and unknown names. */
int gmProgram (const std::string& inst);

/** The listed names used by at least one note, each once, in family table order. */
std::vector<std::string> instrumentsIn (const std::vector<ShapedNote>& notes);

/** Bit f set for each family f of at least one raw note (unlisted names set SYNTH). */
std::uint32_t detectedFamilies (const std::vector<Note>& notes);
} // namespace vd
