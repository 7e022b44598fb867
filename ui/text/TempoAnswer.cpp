/*
 * Builds the tempo dialog's message, first field text and buttons, and turns its result into a new
 * Grid. The pressed button's code and the number from readField go to answer, which works out the
 * tempo again instead of reading a label. It therefore needs the same hostBpm that buttons
 * received, or the DAW tempo applied would differ from the one shown.
 */
#include "ui/text/TempoAnswer.h"

#include "core/input/OutsideNumbers.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace vd::tempo
{
namespace
{
juce::String oneDecimal (double v) { return juce::String (v, 1); }
} // namespace

juce::String message (bool asked, int bpmFrom, double gridBpm, const juce::String& name)
{
    juce::String text;
    // bpmFrom 0 means there is no estimate to quote, so the question leaves gridBpm out.
    if (asked && bpmFrom != 0)
        text = "Detected about " + oneDecimal (gridBpm)
               + " BPM, but not for sure (it may be half or double). What is the tempo of \"" + name + "\"?";
    else if (asked)
        text = "The tempo of \"" + name + "\" could not be detected. What is it?";
    else
    {
        const char* source = bpmFrom == 1   ? "detected"
                             : bpmFrom == 2 ? "from its file name"
                             : bpmFrom == 3 ? "set by hand"
                                            : "unknown";
        text = "Tempo of \"" + name + "\" (" + source + ").";
    }
    return text + "\nIt sets the quantize grid and the tempo of the MIDI file.";
}

juce::String formatBpm (double bpm)
{
    // 120.0 shows as "120" and 120.04 as "120.04", while 120.3 takes the one-decimal path.
    if (std::abs (bpm - std::round (bpm)) <= 0.05)
    {
        std::ostringstream out;
        // The classic locale keeps "." as the decimal sign whatever the global locale is.
        out.imbue (std::locale::classic());
        out << bpm;
        return out.str();
    }
    return oneDecimal (bpm);
}

juce::String initialText (const vd::Grid& grid, double hostBpm)
{
    return formatBpm (grid.found ? grid.bpm : hostBpm > 0.0 ? hostBpm : 120.0);
}

std::vector<Button> buttons (const vd::Grid& grid, double hostBpm)
{
    std::vector<Button> list;
    list.push_back ({ "OK", ok, true, false });
    // Both buttons derive from the grid's bpm, so they need a found one: 90 offers 180.0 and 45.0.
    if (grid.found)
    {
        list.push_back ({ "x2 (" + oneDecimal (grid.bpm * 2.0) + ")", doubled, false, false });
        list.push_back ({ "/2 (" + oneDecimal (grid.bpm * 0.5) + ")", halved, false, false });
    }
    if (hostBpm > 0.0)
        list.push_back ({ "DAW tempo (" + oneDecimal (hostBpm) + ")", hostTempo, false, false });
    list.push_back ({ "Cancel", cancel, false, true });
    return list;
}

double readField (const juce::String& text) { return vd::readOutsideDouble (text.replaceCharacter (',', '.')); }

std::optional<vd::Grid> answer (int result, double typed, double hostBpm, const vd::Grid& current, int bpmFrom)
{
    const double c = current.bpm;
    double b = 0.0;
    switch (result)
    {
        case ok: b = typed; break;
        case hostTempo: b = hostBpm; break;
        case doubled: b = c * 2.0; break;
        case halved: b = c * 0.5; break;
        default: return std::nullopt;
    }
    // NaN fails both comparisons and would slip through without isfinite. Doubling 250 gives 500
    // and is turned down too.
    if (! std::isfinite (b) || b < kMinBpm || b > kMaxBpm)
        return std::nullopt;

    vd::Grid g = current;
    // The downbeat survives only for a detected tempo moved by at most 0.5: from 120, an answer of
    // 120.4 keeps it and 121 sets it to 0.
    if (bpmFrom != 1 || std::abs (b - c) > 0.5)
        g.downbeat = 0.0;
    g.bpm = b;
    g.found = true;
    g.steady = true;
    return g;
}
} // namespace vd::tempo
