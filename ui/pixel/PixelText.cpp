/*
 * Works out text layout without drawing: splitPieces cuts a text into runs and symbols, and
 * placePieces turns them into pen positions once the caller has measured each run. The 8 x 8
 * bitmap font gets its glyph positions from glyph8Origin. Font settings come from two environment
 * variables, with defaults for unset or unusable values.
 */
#include "ui/pixel/PixelText.h"

#include "core/input/OutsideNumbers.h"
#include "ui/pixel/PixelBlend.h"

namespace px
{
std::vector<Piece> splitPieces (const juce::String& text)
{
    std::vector<Piece> pieces;
    auto p = text.getCharPointer();
    auto runStart = p;
    // Drops empty runs, so a leading symbol or two symbols in a row add no blank pieces.
    const auto closeRun = [&] (juce::CharPointer_UTF8 end) {
        if (end.getAddress() != runStart.getAddress())
            pieces.push_back ({ false, juce::String (runStart, end), 0 });
    };
    while (! p.isEmpty())
    {
        auto here = p;
        const auto c = p.getAndAdvance();
        if (isSymbol (c))
        {
            closeRun (here);
            pieces.push_back ({ true, {}, c });
            runStart = p;
        }
    }
    closeRun (p);
    return pieces;
}

float symbolAdvance (int size, int density, float textScale) noexcept
{
    const float base = 4.0f * (float) size * (float) density;
    return density == 1 ? base : base * textScale;
}

// For a run 10 wide followed by a symbol at size 1, density 2 and scale 1.25 the gap is 2: the
// pens are 0 and 12, and the end is 12 + 10 = 22.
PiecePlacement placePieces (const std::vector<Piece>& pieces, const std::vector<float>& runWidths, int size,
                            int density, float textScale)
{
    jassert (runWidths.size() == pieces.size());
    PiecePlacement out;
    out.pens.reserve (pieces.size());
    const float gap = (float) size * (float) density;
    float pen = 0;
    bool anythingBefore = false;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (pieces[i].symbol)
        {
            if (anythingBefore)
                pen += gap;
            out.pens.push_back (pen);
            pen += symbolAdvance (size, density, textScale);
        }
        else
        {
            // A run tests the pen, not anythingBefore, so after pieces of zero width it still
            // starts at 0.
            if (pen > 0)
                pen += gap;
            out.pens.push_back (pen);
            pen += runWidths[i];
        }
        anythingBefore = true;
    }
    out.end = pen;
    return out;
}

float bitmapTextWidth (int numCodePoints, float textScale) noexcept
{
    // An empty text has no width; the bare formula would make it negative and shift centred labels.
    return numCodePoints > 0 ? (float) (4 * numCodePoints - 1) * textScale : 0.0f;
}

GlyphOrigin glyph8Origin (int index, float m, float x, float y, float offsetX, float offsetY, int size,
                          int density) noexcept
{
    const float d = (float) density;
    GlyphOrigin o;
    o.left = nearestPixel (8.0f * (float) index * m + (x + offsetX) * d);
    // At size 1, density 2 and m = 1.25 a line is 10 pixels high and a glyph 8.75; half the
    // difference is 0.625, so with y and offsetY at 0 the top is 1.
    o.top = nearestPixel ((5.0f * (float) size * d - 7.0f * m) / 2.0f + (y + offsetY) * d);
    return o;
}

FontSettings fontSettingsFrom (const juce::String& vdFont, const juce::String& vdText)
{
    FontSettings s;
    s.sans = vdFont.isEmpty() || vdFont == "plex";
    if (vdText.isNotEmpty())
    {
        // Checked as a double: a value beyond the float range has no float to become.
        const double v = vd::readOutsideDouble (vdText);
        // NaN fails the comparison and leaves the default scale in place.
        if (v > 0.0 && v <= 16.0)
            s.textScale = (float) v;
    }
    return s;
}

FontSettings fontSettingsFromEnvironment()
{
    // An unset variable reads as empty, which selects the typeface and scale 1.25.
    return fontSettingsFrom (juce::SystemStats::getEnvironmentVariable ("VD_FONT", {}),
                             juce::SystemStats::getEnvironmentVariable ("VD_TEXT", {}));
}
} // namespace px
