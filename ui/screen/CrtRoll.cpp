/*
 * Lays out the result roll as coloured rectangles and hands them to a Sink, which does the
 * drawing. layRoll works out the time span and the row height once and passes them on, so the
 * strip, grid, notes and cursor agree on both axes. The order of the calls is the stacking order:
 * panel, piano strip, grid lines, note bars, then the cursor on top.
 */
#include "ui/screen/CrtRoll.h"

#include <algorithm>
#include <cmath>

#include "core/ExactCompare.h"

namespace vd::roll
{
namespace
{
double nearestUp (double v) { return std::floor (v + 0.5); }

int halvesToEven (double v)
{
    const double f = std::floor (v);
    int n = (int) f;
    const double rest = v - f;
    // A tie: v - floor (v) is exact, so one half is exactly 0.5.
    if (rest > 0.5 || (exactlyEqual (rest, 0.5) && n % 2 != 0))
        ++n;
    return n;
}

bool isBlackKey (int pitch)
{
    // The second remainder handles negative pitches: -1 % 12 is -1 in C++, and adding 12 makes it
    // 11.
    const int pc = ((pitch % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

void pianoStrip (const View& v, const Colours& c, double rowH, Sink& sink)
{
    const double pixel = 1.0 / v.density;
    const double height = std::max (rowH - pixel, pixel);  // a one-pixel gap between rows
    for (int p = v.lo; p < v.hi; ++p)
    {
        // Pitches run upwards and `hi` itself is excluded, so pitch hi - 1 has the top row at y =
        // 8.
        const double top = (v.hi - 1 - p) * rowH + rowsTop;
        sink.fill ({ panelLeft, top, stripRight, top + height, isBlackKey (p) ? c.blackKey : c.whiteKey, false });
    }
}

void gridLines (const View& v, const Colours& c, double span, Sink& sink)
{
    if (! v.grid.found && v.notes.empty())
        return;
    // A tempo of 20 or less counts as 3 s per beat, which also avoids dividing by zero. At 120 a
    // beat lasts 0.5 s, or 12.15 units in a 10 s sample.
    const double beat = v.grid.bpm > 20.0 ? 60.0 / v.grid.bpm : 3.0;
    const int bars = std::max (v.grid.beatsPerBar, 1);
    const double pxPerBeat = beat / span * axisWidth;
    if (bars * pxPerBeat < 2.0)
        return;
    const double downbeat = v.grid.downbeat;
    // Steps back from the downbeat in whole beats to just before the start: a downbeat at 1.2 s
    // with 0.5 s beats gives -0.3, so lines fall at 0.2, 0.7 and 1.2.
    const double first = downbeat - std::ceil (downbeat / beat) * beat;  // in (-beat, 0]
    // A NaN would pass both range checks in the loop, since comparisons with it are false.
    if (! std::isfinite (first))
        return;
    const double pixel = 1.0 / v.density;
    for (int j = 0; j < maxLines; ++j)
    {
        const double t = j * beat + first;
        if (t >= span)
            break;
        if (t < 0.0)
            continue;
        const double k = std::round ((t - downbeat) / beat);
        // Adding `bars` before the second remainder brings beats ahead of the downbeat into range:
        // k = -2 in a bar of 4 gives 2, a plain beat line.
        const double place = std::fmod (std::fmod (k, (double) bars) + bars, (double) bars);
        const bool barLine = exactlyEqual (place, 0.0); // k is whole, so its remainder is exact
        if (! barLine && pxPerBeat < 3.0)
            continue;
        const double x = timeX (t, span);
        sink.fill ({ x, panelTop, x + pixel, panelBottom, barLine ? c.barLine : c.beatLine, false });
    }
}

void noteBars (const View& v, const Colours& c, double span, double rowH, Sink& sink)
{
    const double pixel = 1.0 / v.density;
    const double h = std::clamp (rowH, pixel, 2.0);
    for (const auto& n : v.notes)
    {
        const int x = timeX (n.start, span);
        double w = std::max (nearestUp ((n.end - n.start) / span * axisWidth), 2.0);
        // Cuts the bar at the panel's right edge. A note starting at or beyond that edge gets a
        // width of 0 or less and is skipped below.
        w = std::min (w, noteClip - x);
        if (w < 1.0)
            continue;
        // Centres the bar in its row. With hi 72, pitch 60 and rows of 4.5, y is 58.75 and rounds
        // to 59; bars thinner than one unit keep their fraction.
        double y = (v.hi - n.pitch - 0.5) * rowH + rowsTop - h / 2.0;
        if (h >= 1.0)
            y = nearestUp (y);
        const auto colour = c.family[(size_t) std::clamp (n.family, 0, 7)];
        sink.fill ({ (double) x, y, x + w, y + h, colour, false });
        sink.fill ({ (double) x, y, x + 1.0, y + h, highlight (colour), false });
    }
}
} // namespace

double timeSpan (int sampleLength, double sampleRate)
{
    const double total = sampleRate > 0.0 ? sampleLength / sampleRate : 0.0;
    return std::max (total, 0.01);
}

int timeX (double t, double span)
{
    // Kept inside int for notes far beyond the sample (restored with another sample loaded).
    return (int) std::clamp (nearestUp (t / span * axisWidth + axisLeft), -1.0e7, 1.0e7);
}

double rowHeight (int lo, int hi) { return hi - lo >= 2 ? rowsHeight / (hi - lo) : rowsHeight; }

std::uint32_t highlight (std::uint32_t argb)
{
    auto lift = [] (std::uint32_t channel)
    {
        const double c = (double) (channel & 0xffu);
        // Channel 0 gives 127.5 and becomes 128, while 254 gives 254.5 and stays 254.
        return (std::uint32_t) std::clamp (halvesToEven (c + (255.0 - c) * 0.5), 0, 255);
    };
    return 0xff000000u | (lift (argb >> 16) << 16) | (lift (argb >> 8) << 8) | lift (argb);
}

void layRoll (const View& v, const Colours& c, Sink& sink)
{
    sink.fill ({ panelLeft, panelTop, panelRight, panelBottom, c.panel, true });
    const double span = timeSpan (v.sampleLength, v.sampleRate);
    const double rowH = rowHeight (v.lo, v.hi);
    pianoStrip (v, c, rowH, sink);
    gridLines (v, c, span, sink);
    noteBars (v, c, span, rowH, sink);
    if (v.playing)
    {
        // The position wraps at the end of the sample: 5 s in a 2 s sample stands at 1 s, x = 135.
        const double x = timeX (std::fmod (v.playPosition, span), span);
        sink.fill ({ x, panelTop, x + 1.0, panelBottom, cursorColour, false });
    }
}
} // namespace vd::roll
