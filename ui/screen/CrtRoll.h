#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/notes/Notes.h"

// Geometry of the result roll: the panel, the piano strip, bar and beat lines from the tempo
// grid, one bar per note and the play cursor, as rectangles in logical units of the 320 x 200
// screen (relative to the canvas offset). Pure; any thread; allocates nothing.
namespace vd::roll
{
constexpr double panelLeft = 6, panelRight = 258, panelTop = 6, panelBottom = 120;
constexpr double stripRight = 10;
constexpr double rowsTop = 8, rowsHeight = 108;
constexpr double axisLeft = 13, axisWidth = 243;
constexpr double noteClip = 258;
constexpr int maxLines = 4000;
constexpr std::uint32_t cursorColour = 0xCCFFFFFF;

struct Colours
{
    std::uint32_t panel, barLine, beatLine, blackKey, whiteKey;
    std::array<std::uint32_t, 8> family;
};

/** What the roll shows. `lo` and `hi` are the pitch range (lo below hi). */
struct View
{
    const std::vector<ShapedNote>& notes;
    int lo = 48, hi = 72;
    int sampleLength = 0;     // frames
    double sampleRate = 0.0;  // of the file
    Grid grid;
    bool playing = false;     // the raw "play" value is above 0.5
    double playPosition = 0.0;
    int density = 2;
};

/** A filled rectangle from its left and top edges up to, not including, its right and bottom. */
struct Rect
{
    double x1, y1, x2, y2;
    std::uint32_t colour;
    bool panel;  // the panel itself, drawn at 0.85 of the fade; everything else at the fade
};

/** Receives the rectangles in drawing order. */
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void fill (const Rect& r) = 0;
};

/** The time axis in seconds: the sample's length, at least 0.01 s (also without a sample). */
double timeSpan (int sampleLength, double sampleRate);

/** x of a time: the integer nearest to t / span x 243 + 13, halves up. */
int timeX (double t, double span);

/** Height of one pitch row: 108 / (hi - lo) when the range spans at least 2, else 108. */
double rowHeight (int lo, int hi);

/** A colour lightened half-way to white (halves to even), fully opaque. */
std::uint32_t highlight (std::uint32_t argb);

/** The roll's rectangles, in the order they are drawn. */
void layRoll (const View& view, const Colours& colours, Sink& sink);
} // namespace vd::roll
