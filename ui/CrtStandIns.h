/*
 * Draws filled rectangles into a bitmap and supplies the preferences file and colour table used
 * with them. A fill goes from logical units to device pixels, is cut to the clip rectangle, and is
 * then written solid or blended. Nothing is drawn until both a bitmap and a non-empty clip are
 * set.
 */
#pragma once

// Interim drawing surface, preferences and palette for the screen, with the names and fields the
// real pixel canvas, global preferences and palettes use. Only what the frame loop needs:
// the real ones replace this file.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <memory>

namespace px
{
class Canvas
{
public:
    juce::Image image;
    int density = 2;
    float offsetX = 0.0f, offsetY = 0.0f;
    // In device pixels, unlike the offsets, which are in logical units and scaled by the density.
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    float opacity = 1.0f;
    float textScale = 1.0f;
    std::unique_ptr<juce::Image::BitmapData> bitmap;
    bool sans = true;

    void fill (float x, float y, float w, float h, juce::uint32 argb)
    {
        if (w <= 0 || h <= 0)
            return;
        auto d = (float) density;
        // Edges are rounded rather than widths, so boxes that share an edge neither overlap nor
        // leave a gap. At density 2, y = 4 with h = 0.5 covers device row 8 alone.
        auto edge = [] (float v) { return (int) std::floor (v + 0.5f); };
        fillReal (edge ((x + offsetX) * d), edge ((y + offsetY) * d), edge ((x + offsetX + w) * d),
                  edge ((y + offsetY + h) * d), argb);
    }

    // The end coordinates are excluded, and a rectangle that is empty after clipping draws
    // nothing.
    void fillReal (int x1, int y1, int x2, int y2, juce::uint32 argb)
    {
        x1 = juce::jmax (x1, clipX);
        y1 = juce::jmax (y1, clipY);
        x2 = juce::jmin (x2, clipX + clipW);
        y2 = juce::jmin (y2, clipY + clipH);
        float a = (float) (argb >> 24) / 255.0f * opacity;
        if (bitmap == nullptr || a <= 0.0f || x1 >= x2 || y1 >= y2)
            return;
        if (a >= 0.999f)
        {
            for (int y = y1; y < y2; ++y)
            {
                auto* row = reinterpret_cast<juce::uint32*> (bitmap->getLinePointer (y));
                for (int x = x1; x < x2; ++x)
                    row[x] = argb | 0xff000000u;
            }
            return;
        }
        int alpha = juce::roundToInt (a * 255.0f);
        // The bitmap holds premultiplied colour, so the source is multiplied by its alpha before
        // it is added. The bytes are listed blue, green, red, alpha, the order of a 32-bit ARGB
        // value in little-endian memory.
        auto pre = [alpha] (juce::uint32 c) { return (juce::uint32) (((int) c * alpha + 127) >> 8); };
        juce::uint32 src[4] = { pre (argb & 0xff), pre ((argb >> 8) & 0xff), pre ((argb >> 16) & 0xff), (juce::uint32) alpha };
        for (int y = y1; y < y2; ++y)
        {
            auto* row = reinterpret_cast<juce::uint8*> (bitmap->getLinePointer (y));
            for (int x = x1; x < x2; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    auto& dst = row[x * 4 + c];
                    // White at alpha 128 over a byte of 200 gives 127 + 100 = 227. Weighting by
                    // 256 - alpha leaves the old byte unchanged when alpha rounds to 0.
                    dst = (juce::uint8) juce::jmin (255u, src[c] + (((juce::uint32) dst * (juce::uint32) (256 - alpha)) >> 8));
                }
        }
    }
};
} // namespace px

/** Machine-wide preferences file (one per process through a shared-resource pointer). */
struct GlobalPrefs
{
    GlobalPrefs()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "Vardello";
        o.filenameSuffix = ".settings";
        o.folderName = "Halvorix";
        o.osxLibrarySubFolder = "Application Support";
        // A change is written to disk up to three seconds later unless it is saved explicitly.
        o.millisecondsBeforeSaving = 3000;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        file = std::make_unique<juce::PropertiesFile> (o);
    }
    std::unique_ptr<juce::PropertiesFile> file;
};

struct Palette
{
    const char* name;
    std::array<juce::uint32, 48> c;
    // The slot is not checked here; callers must stay within 0..47.
    juce::uint32 operator[] (int slot) const { return c[(size_t) slot]; }
};

inline const Palette kLab { "LAB",
    { 0xFF00002Au, 0xFF1424A0u, 0xFFD8D8E0u, 0xFF80808Cu, 0xFF1C1CB4u, 0xFFA8B0FFu, 0xFF0C0C70u, 0xFFB01414u,
      0xFFFF8080u, 0xFF600808u, 0xFF00003Au, 0xFF7080FFu, 0xFF000020u, 0xFFFFFFFFu, 0xFFFFE000u, 0xFFA8B0FFu,
      0xFF9DFF6Au, 0xFFFF8A00u, 0xFFFF3030u, 0xFF000060u, 0xFF3A4AA0u, 0xFF5A6AB0u, 0xFFFF8080u, 0xFF2A3550u,
      0xFF070C26u, 0xFF24356Au, 0xFF121C44u, 0xFF1D2A5Au, 0xFFC8D6F0u, 0xFF20B0FFu, 0xFF2040FFu, 0xFF000060u,
      0xFF000030u, 0xFF2A3A8Au, 0xFFFF2020u, 0xFFFF2020u, 0xFFFF8A00u, 0xFFFFE000u, 0xFF40D040u, 0xFF20B0FFu,
      0xFF2040FFu, 0xFF8A2AFFu, 0xFFE8C400u, 0xFFFFF4A0u, 0xFF6A5600u, 0xFF1A1000u, 0xFF6AFF3Au, 0x00000000u } };
inline const std::array<Palette, 5> kPal { kLab, kLab, kLab, kLab, kLab };
// The current palette is a copy that all sources including this header share; assigning to it
// leaves the table's entries alone.
inline Palette P = kLab;

