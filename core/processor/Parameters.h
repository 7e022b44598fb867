#pragma once

#include <juce_core/juce_core.h>

// Parameter ids. Hosts index the parameters in the order the layout adds them.
namespace vd::param
{
inline constexpr const char* model = "model";
inline constexpr const char* quantize = "quantize";
inline constexpr const char* grid = "grid";
inline constexpr const char* minLen = "minLen";
inline constexpr const char* legato = "legato";
inline constexpr const char* dynamics = "dynamics";
inline constexpr const char* transpose = "transpose";
inline constexpr const char* play = "play";
inline constexpr const char* mix = "mix";
inline constexpr const char* volume = "volume";

/** "fam0" .. "fam7": keep only that family when on. */
inline juce::String family (int index) { return "fam" + juce::String (index); }

/** The parameters whose change re-shapes the notes, in the order they are listened to. */
inline juce::StringArray shapingIds()
{
    juce::StringArray ids { quantize, grid, minLen, legato, dynamics, transpose };
    for (int f = 0; f < 8; ++f)
        ids.add (family (f));
    return ids;
}
} // namespace vd::param
