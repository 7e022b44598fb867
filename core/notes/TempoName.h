#pragma once

#include <optional>
#include <string>

// Reading a tempo out of a sample's file name ("Loop 120 BPM", "beat-bpm-96", "riff-120,5bpm").
namespace vd
{
/** The lowest and highest tempo a file name may give, both accepted. */
constexpr double nameTempoMin = 40.0;
constexpr double nameTempoMax = 250.0;

/** The tempo written next to "bpm" in a file name given without its extension (case is ignored
    for ASCII letters; the caller lower-cases the rest): for
    each "bpm" from the left, the number just before it, else the one just after it; the first
    number within 40..250 wins. Empty when no occurrence gives one. */
std::optional<double> tempoFromFileName (const std::u32string& nameWithoutExtension);
} // namespace vd
