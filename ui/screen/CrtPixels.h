#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// A plain view of 32-bit pixel rows (0xAARRGGBB in memory, as the framework's ARGB images hold
// them), so the CRT formulas work on images and on test buffers alike.
namespace vd::crt
{
struct PixelRows
{
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int lineStride = 0;  // bytes from one row to the next

    std::uint32_t* row (int y) const { return reinterpret_cast<std::uint32_t*> (data + (size_t) y * (size_t) lineStride); }
    std::uint32_t at (int x, int y) const { return row (y)[x]; }

    /** The rows of an open ARGB image. */
    static PixelRows of (const juce::Image::BitmapData& b)
    {
        jassert (b.pixelFormat == juce::Image::ARGB && b.pixelStride == 4);
        return { b.data, b.width, b.height, b.lineStride };
    }
};

inline int red (std::uint32_t p) { return (int) ((p >> 16) & 0xff); }
inline int green (std::uint32_t p) { return (int) ((p >> 8) & 0xff); }
inline int blue (std::uint32_t p) { return (int) (p & 0xff); }
inline int alpha (std::uint32_t p) { return (int) (p >> 24); }
inline std::uint32_t opaque (int r, int g, int b)
{
    return 0xff000000u | ((std::uint32_t) r << 16) | ((std::uint32_t) g << 8) | (std::uint32_t) b;
}
} // namespace vd::crt
