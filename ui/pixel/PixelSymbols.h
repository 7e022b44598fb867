#pragma once

#include <juce_graphics/juce_graphics.h>

namespace px
{
/** The outline of a symbol drawn as a shape: L is its size in device pixels, (cx, cy) its centre.
    Arrows (U+2191, U+2192), the square (U+25A0) and the triangles (U+25B6, U+25C0, U+25BC) have one;
    every other code point gives an empty path and is drawn by the bitmap font instead. */
juce::Path symbolPath (juce::juce_wchar code, float cx, float cy, float L);
} // namespace px
