#pragma once

#include <cmath>

#include "core/notes/Notes.h"

// The tempo values the document accepts from outside (a saved project, the engine). A tempo
// outside them would overflow the MIDI tempo field or the seconds-to-ticks arithmetic, and beats
// per bar outside 1..255 make no time-signature byte. Pure; any thread.
namespace vd
{
/** The range the tempo dialog accepts. */
inline constexpr double lowestTempo = 20.0;
inline constexpr double highestTempo = 400.0;

/** Seconds a downbeat may lie from the sample's start, either way: as far as any sample reaches. */
inline constexpr double furthestDownbeat = 600.0;

inline bool usableTempo (double bpm) { return std::isfinite (bpm) && bpm >= lowestTempo && bpm <= highestTempo; }
inline bool usableBeatsPerBar (double beats) { return beats >= 1.0 && beats <= 255.0; }
inline bool usableDownbeat (double seconds) { return std::abs (seconds) <= furthestDownbeat; }

/** A grid the engine found that the document can take: a usable tempo, beats per bar and
    downbeat. Anything else counts as no tempo found. */
inline bool usableFoundGrid (const Grid& g)
{
    return g.found && usableTempo (g.bpm) && usableBeatsPerBar (g.beatsPerBar) && usableDownbeat (g.downbeat);
}
} // namespace vd
