/*
 * Draws the pixel screen into a software image, writing rectangles straight into its memory.
 * beginFrame sizes the image, resets offset, opacity and clip and opens the bitmap; endFrame
 * closes it, and without it fillReal and sansText draw nothing. Bitmap glyphs end up as rectangles
 * in fillReal, while sans text goes through juce::Graphics on the same image, with its layouts
 * kept in a cache. Callers give positions in logical units; the offset and density turn them into
 * device pixels, the units of the clip rectangle.
 */
#include "ui/pixel/PixelCanvas.h"

#include "core/platform/JuceCompat.h"
#include "ui/pixel/PixelBlend.h"
#include "ui/pixel/PixelFonts.h"
#include "ui/pixel/PixelSymbols.h"
#include "ui/pixel/PixelText.h"

#include <VardelloData.h>

#include <algorithm>
#include <optional>

#if ! JUCE_LITTLE_ENDIAN
 #error "the canvas writes pixels as 0xAARRGGBB words, JUCE's PixelARGB layout on little-endian machines"
#endif

namespace px
{
namespace
{
    // Calls f(first, count) for each horizontal stretch of set bits; bit `top` is column 0.
    template <typename F>
    void forEachStretch (unsigned bits, int columns, F&& f)
    {
        // Joining neighbours saves a fill per bit: with 3 columns, binary 110 gives f(0, 2), and
        // 101 gives f(0, 1) and f(2, 1).
        int c = 0;
        while (c < columns)
        {
            if ((bits >> (columns - 1 - c)) & 1u)
            {
                const int first = c;
                while (c < columns && ((bits >> (columns - 1 - c)) & 1u))
                    ++c;
                f (first, c - first);
            }
            else
            {
                ++c;
            }
        }
    }
} // namespace

juce::Typeface::Ptr Canvas::makeTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (VardelloData::IBMPlexSansCondensedSemiBold_ttf,
                                                    (size_t) VardelloData::IBMPlexSansCondensedSemiBold_ttfSize);
}

void Canvas::beginFrame (int newDensity)
{
    const auto f = fontSettingsFromEnvironment();
    beginFrame (newDensity, f.sans, f.textScale);
}

void Canvas::beginFrame (int newDensity, bool useSans, float newTextScale)
{
    // The old bitmap points into the image's pixels, so it has to go before the image can be
    // replaced.
    bitmap.reset();
    density = juce::jlimit (1, 4, newDensity);
    const int w = logicalWidth * density;
    const int h = logicalHeight * density;
    // The height follows the same density, so testing the width covers both. A new image is not
    // cleared and a kept one still holds the last frame, so the drawing has to cover the whole
    // area.
    if (image.isNull() || image.getWidth() != w)
        image = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    offsetX = offsetY = 0;
    opacity = 1;
    clipX = clipY = 0;
    clipW = w;
    clipH = h;
    if (typeface == nullptr)
        typeface = makeTypeface();
    sans = useSans;
    textScale = newTextScale;
    bitmap = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readWrite);
}

void Canvas::endFrame() { bitmap.reset(); }

void Canvas::fill (float x, float y, float w, float h, juce::uint32 argb)
{
    // Written as negations so that NaN sizes are turned away too.
    if (! (w > 0) || ! (h > 0))
        return;
    const float d = (float) density;
    // Each edge is rounded by itself, rather than the size, so neighbours meet: at density 1,
    // spans 0 to 1.5 and 1.5 to 3 share pixel edge 2.
    fillReal (nearestPixel ((x + offsetX) * d), nearestPixel ((y + offsetY) * d), nearestPixel ((x + offsetX + w) * d),
              nearestPixel ((y + offsetY + h) * d), argb);
}

void Canvas::fillReal (int x1, int y1, int x2, int y2, juce::uint32 argb)
{
    if (bitmap == nullptr)
        return;
    const Blend b = makeBlend (argb, opacity);
    if (b.kind == Blend::Kind::none)
        return;
    // The clip may reach past the image and the row writes below check nothing, so the second cut,
    // to the bitmap's bounds, is what keeps them inside it.
    auto r = clipped (clipped ({ x1, y1, x2, y2 }, clipX, clipY, clipW, clipH), 0, 0, bitmap->width, bitmap->height);
    if (r.isEmpty())
        return;
    jassert (bitmap->pixelStride == 4);
    const auto n = (size_t) (r.x2 - r.x1);
    for (int y = r.y1; y < r.y2; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*> (bitmap->getLinePointer (y)) + r.x1;
        if (b.kind == Blend::Kind::opaque)
            std::fill_n (row, n, b.source);
        else
            mixRow (b, row, n);
    }
}

void Canvas::text (const juce::String& s, float x, float y, juce::uint32 argb, int size)
{
    if (sans && typeface != nullptr)
        sansText (s, x, y, argb, size);
    else
        bitmapText (s, x, y, argb, size);
}

void Canvas::bitmapText (const juce::String& s, float x, float y, juce::uint32 argb, int size)
{
    if (density == 1)
        smallText (s, x, y, argb, size);
    else
        dotText (s, x, y, argb, size);
}

void Canvas::smallText (const juce::String& s, float x, float y, juce::uint32 argb, int size)
{
    const float ox = std::floor (x + 0.5f);
    const float oy = std::floor (y + 0.5f);
    const float u = (float) size;
    int i = 0;
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++i)
    {
        const auto* rows = small35::glyph ((std::uint32_t) p.getAndAdvance());
        // An unknown character draws nothing but still uses up its cell, because continue runs
        // ++i.
        if (rows == nullptr)
            continue;
        // A cell is 3 columns and a gap of 1: at size 2 the next character starts 8 units further
        // on.
        const float cellX = ox + 4.0f * u * (float) i;
        for (int r = 0; r < 5; ++r)
            forEachStretch (rows[r], 3, [&] (int c, int len) {
                fill (cellX + (float) c * u, oy + (float) r * u, (float) len * u, u, argb);
            });
    }
}

void Canvas::dotText (const juce::String& s, float x, float y, juce::uint32 argb, int size)
{
    const float m = glyph8Dot (size, density, textScale);
    // Nine edges bound the 8 columns, and the rows reuse them. Neighbouring dots share one
    // whole-pixel edge, so a fractional dot size leaves no gap or overlap between them.
    int edge[9];
    for (int k = 0; k <= 8; ++k)
        edge[k] = dotEdge (k, m);
    int i = 0;
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++i)
    {
        const auto* rows = pxfont::glyph ((std::uint32_t) p.getAndAdvance());
        if (rows == nullptr)
            continue;
        const auto o = glyph8Origin (i, m, x, y, offsetX, offsetY, size, density);
        for (int r = 0; r < 7; ++r)
            forEachStretch (rows[r], 8, [&] (int k, int len) {
                fillReal (o.left + edge[k], o.top + edge[r], o.left + edge[k + len], o.top + edge[r + 1], argb);
            });
    }
}

void Canvas::sansText (const juce::String& s, float x, float y, juce::uint32 argb, int size)
{
    if (bitmap == nullptr)
        return;
    const auto pieces = splitPieces (s);
    std::vector<juce::String> shown (pieces.size());
    std::vector<float> widths (pieces.size(), 0.0f);
    // Only the widths are kept from this pass: a later layout call may empty the cache and leave a
    // reference dangling, so the drawing loop asks for each run again.
    for (size_t i = 0; i < pieces.size(); ++i)
        if (! pieces[i].symbol)
        {
            shown[i] = pieces[i].run.toUpperCase();
            widths[i] = layout (shown[i], size).width;
        }
    const auto placed = placePieces (pieces, widths, size, density, textScale);

    const float d = (float) density;
    const int alpha = juce::jmin (255, juce::roundToInt ((float) (argb >> 24) * opacity));
    if (alpha <= 0)
        return;
    // Made on first use, so a text drawn only with bitmap glyphs creates no Graphics.
    std::optional<juce::Graphics> g;
    const auto graphics = [&]() -> juce::Graphics& {
        if (! g)
        {
            g.emplace (image);
            g->reduceClipRegion (clipX, clipY, clipW, clipH);
            g->setColour (juce::Colour (argb).withAlpha ((juce::uint8) alpha));
        }
        return *g;
    };

    const float pen0 = (offsetX + x) * d;
    // For size 1 at y 10, density 2 and no offset this is (4.4 + 10) x 2 = 28.8, which is rounded
    // to pixel 29 when drawn.
    const float baseline = ((float) size * 4.4f + offsetY + y) * d;
    const float symbolY = ((float) size * 2.6f + offsetY + y) * d;
    const float L = 4.0f * (float) size * d;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const float pen = pen0 + placed.pens[i];
        if (! pieces[i].symbol)
        {
            const auto& laid = layout (shown[i], size);
            laid.glyphs.draw (graphics(), juce::AffineTransform::translation ((float) juce::roundToInt (pen),
                                                                              (float) juce::roundToInt (baseline)));
            continue;
        }
        const float advance = symbolAdvance (size, density, textScale);
        const auto path = symbolPath (pieces[i].code, pen + advance / 2.0f, symbolY, L);
        // A symbol without a path falls back to its bitmap glyph. bitmapText takes logical units
        // and adds the offset again, so both are undone here: pen 36 at density 2 and offset 5
        // gives 18 - 5 = 13.
        if (! path.isEmpty())
            graphics().fillPath (path);
        else
            bitmapText (juce::String::charToString (pieces[i].code), pen / d - offsetX, y, argb, size);
    }
}

float Canvas::twf (const juce::String& s, int)
{
    // The same test as in text(), so a string is measured with the kind of font it is drawn in.
    if (! (sans && typeface != nullptr))
        return bitmapTextWidth (s.length(), textScale);
    const auto pieces = splitPieces (s);
    std::vector<float> widths (pieces.size(), 0.0f);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (! pieces[i].symbol)
            widths[i] = layout (pieces[i].run, 1).width;
    // The pieces are measured at size 1 whatever size is passed; dividing by the density turns
    // device pixels into logical units.
    return placePieces (pieces, widths, 1, density, textScale).end / (float) density;
}

const Canvas::Laid& Canvas::layout (const juce::String& s, int size)
{
    const auto sep = juce::String::charToString (1);
    // The separator keeps keys apart: without it, "A1" at size 2 and "A" at size 12 would give the
    // same key at equal density.
    const auto key = s + sep + juce::String (size) + sep + juce::String (density);
    if (auto it = cache.find (key); it != cache.end())
        return it->second;
    // The screen draws the same few hundred strings every frame; emptying the cache now and then
    // bounds it without any bookkeeping.
    if (cache.size() > 600)
        cache.clear();
    Laid laid;
    laid.glyphs.addLineOfText (vd::compat::legacyFont (typeface, (float) size * (float) density * 5.2f), s, 0, 0);
    for (int i = 0; i < laid.glyphs.getNumGlyphs(); ++i)
        laid.width = juce::jmax (laid.width, laid.glyphs.getGlyph (i).getRight());
    return cache.emplace (key, std::move (laid)).first->second;
}
} // namespace px
