#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Text rules of the canvas that need no image: how a text splits into runs and symbols, where each
// piece goes, how wide it is, and which font settings the environment asks for.
namespace px
{
/** Code points from U+2000 up are symbols: drawn as shapes, never by the typeface. */
inline bool isSymbol (juce::juce_wchar c) noexcept { return c >= 0x2000; }

/** A maximal run of ordinary characters, or one symbol. */
struct Piece
{
    bool symbol = false;
    juce::String run;         // the run's characters (empty for a symbol)
    juce::juce_wchar code = 0; // the symbol (0 for a run)
};

/** The pieces of a text in order. */
std::vector<Piece> splitPieces (const juce::String& text);

/** Pen positions in device pixels, relative to the text's start. */
struct PiecePlacement
{
    std::vector<float> pens; // where each piece starts (a symbol: the left of its advance)
    float end = 0;           // the pen after the last piece
};

/** Horizontal advance of a symbol in device pixels: 4 size d at density 1, else 4 size textScale d. */
float symbolAdvance (int size, int density, float textScale) noexcept;

/** Places the pieces of a text: a gap of size x d before a run when the pen has moved, and before a
    symbol when anything came before it; runWidths holds each run's width in device pixels (entries
    for symbols are ignored). */
PiecePlacement placePieces (const std::vector<Piece>& pieces, const std::vector<float>& runWidths, int size,
                            int density, float textScale);

/** Width of a bitmap-font text in logical units: (4 n - 1) x textScale for n code points, 0 when empty. */
float bitmapTextWidth (int numCodePoints, float textScale) noexcept;

/** floor(k m + 0.5): the device offset of dot k of an 8 x 8 glyph drawn m pixels per dot. */
inline int dotEdge (int k, float m) noexcept { return (int) std::floor ((float) k * m + 0.5f); }

/** Where glyph i of an 8 x 8 text starts: its left column and top row in device pixels. */
struct GlyphOrigin
{
    int left = 0, top = 0;
};

/** m = size d textScale / 2; left = floor(8 i m + (x + offsetX) d + 0.5); top centres a 7-dot glyph
    in a line of 5 size units: floor((5 size d - 7 m) / 2 + (y + offsetY) d + 0.5). */
GlyphOrigin glyph8Origin (int index, float m, float x, float y, float offsetX, float offsetY, int size,
                          int density) noexcept;

/** Dots per glyph dot of the 8 x 8 font, in device pixels. */
inline float glyph8Dot (int size, int density, float textScale) noexcept
{
    return (float) size * (float) density * textScale / 2.0f;
}

/** Font choice of a frame. */
struct FontSettings
{
    bool sans = true;        // draw with the embedded typeface
    float textScale = 1.25f; // scale of bitmap text and symbols
};

constexpr float defaultTextScale = 1.25f;

/** From the values of "VD_FONT" and "VD_TEXT": the typeface when VD_FONT is empty or "plex"; the scale
    given by VD_TEXT when it is set. A scale that is not a positive finite number of at most 16 would draw
    nothing or overflow pixel positions, so it counts as unset. */
FontSettings fontSettingsFrom (const juce::String& vdFont, const juce::String& vdText);

/** The same from the process's environment. */
FontSettings fontSettingsFromEnvironment();
} // namespace px
