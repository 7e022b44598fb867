#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <unordered_map>

// The screen's drawing surface: 320 x 200 logical units at 1 to 4 device pixels per unit.
// Message thread only, like the screen that owns it.
namespace px
{
constexpr int logicalWidth = 320;
constexpr int logicalHeight = 200;

class Canvas
{
public:
    /** One line of the embedded typeface, laid out with its origin at x 0 on the baseline. */
    struct Laid
    {
        juce::GlyphArrangement glyphs;
        float width = 0; // device pixels
    };

    juce::Image image;
    int density = 2;
    float offsetX = 0, offsetY = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    float opacity = 1;
    float textScale = 1;
    std::unique_ptr<juce::Image::BitmapData> bitmap;
    juce::Typeface::Ptr typeface;
    bool sans = true;
    std::unordered_map<juce::String, Laid> cache;

    /** Opens a frame: sizes the image for the density (1..4; a new image only when the width changes,
        left uncleared), resets offset, opacity and clip, opens the pixels, makes the typeface when it is
        missing and takes the font choice of the environment. */
    void beginFrame (int newDensity);

    /** The same with the font choice given instead of read from the environment. */
    void beginFrame (int newDensity, bool useSans, float newTextScale);

    /** Closes the pixels; drawing does nothing until the next frame. */
    void endFrame();

    /** Fills a logical rectangle (relative to the offset) with a non-premultiplied ARGB colour. */
    void fill (float x, float y, float w, float h, juce::uint32 argb);

    /** Fills device pixels [x1, x2) x [y1, y2), cut to the clip, blended at the current opacity. */
    void fillReal (int x1, int y1, int x2, int y2, juce::uint32 argb);

    /** Draws a text in capitals at a logical position; size 1 is the screen's normal text. */
    void text (const juce::String& s, float x, float y, juce::uint32 argb, int size);

    /** Width of a text at size 1 in logical units, the way `text` draws it (the size has no effect). */
    float twf (const juce::String& s, int size = 1);

    /** The cached layout of a text in the embedded typeface at a size and the current density. */
    const Laid& layout (const juce::String& s, int size);

    /** The embedded typeface, made from the plug-in's font resource. */
    static juce::Typeface::Ptr makeTypeface();

private:
    void bitmapText (const juce::String& s, float x, float y, juce::uint32 argb, int size);
    void smallText (const juce::String& s, float x, float y, juce::uint32 argb, int size);
    void dotText (const juce::String& s, float x, float y, juce::uint32 argb, int size);
    void sansText (const juce::String& s, float x, float y, juce::uint32 argb, int size);
};
} // namespace px
