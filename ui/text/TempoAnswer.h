#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

#include "core/notes/Notes.h"

// The tempo dialog's contents and the rules of its answer, without a window.
namespace vd::tempo
{
/** The tempo range an answer must lie in (inclusive). */
inline constexpr double kMinBpm = 20.0;
inline constexpr double kMaxBpm = 400.0;

/** The field's limits: at most this many characters, only these. */
inline constexpr int kFieldLength = 6;
inline constexpr const char* kFieldChars = "0123456789.,";

/** Result codes of the buttons. */
enum Result
{
    cancel = 0,
    ok = 1,
    hostTempo = 2,
    doubled = 3,
    halved = 4
};

struct Button
{
    juce::String label;
    int result = 0;
    bool returnKey = false, escapeKey = false;
};

/** The message above the field; name is the sample file's name without its extension. */
juce::String message (bool asked, int bpmFrom, double gridBpm, const juce::String& name);

/** The field's first text: the found grid's bpm, else the host tempo above 0, else 120. */
juce::String initialText (const vd::Grid& grid, double hostBpm);

/** A tempo as the field shows it: the stream's 6 significant digits near a whole number, else one
    decimal. */
juce::String formatBpm (double bpm);

/** The buttons in their order, depending on the grid and the host tempo read at opening. */
std::vector<Button> buttons (const vd::Grid& grid, double hostBpm);

/** The field's text read as a number: "," counts as ".", the leading number, 0 without one. */
double readField (const juce::String& text);

/** The grid an answer makes, or nothing (Cancel, or a tempo outside 20..400 or not a number).
    typed is the field's number, hostBpm the tempo read at opening, current the grid now. */
std::optional<vd::Grid> answer (int result, double typed, double hostBpm, const vd::Grid& current, int bpmFrom);
} // namespace vd::tempo
