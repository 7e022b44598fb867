#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Pixel arithmetic of the canvas, kept free of images so that every rule can be checked by hand.
// Pixels are premultiplied 0xAARRGGBB words, the layout of JUCE's PixelARGB on little-endian machines.
namespace px
{
/** How one colour at one opacity lands on the canvas. */
struct Blend
{
    enum class Kind
    {
        none,   // nothing to draw: alpha x opacity is zero or less
        opaque, // every pixel becomes `source`
        mix     // every channel becomes source + ((destination x (256 - alpha)) >> 8), saturated
    };

    Kind kind = Kind::none;
    std::uint32_t source = 0; // premultiplied (for `opaque`: the colour with alpha 255)
    std::uint32_t alpha = 0;  // 0..255, used by `mix`
};

/** The blend of a non-premultiplied 0xAARRGGBB colour at an opacity (0..1). */
inline Blend makeBlend (std::uint32_t argb, float opacity) noexcept
{
    const float a = (float) (argb >> 24) / 255.0f * opacity;
    Blend b;
    if (! (a > 0.0f))
        return b;
    if (a >= 0.999f)
    {
        b.kind = Blend::Kind::opaque;
        b.source = argb | 0xFF000000u;
        return b;
    }
    b.kind = Blend::Kind::mix;
    b.alpha = (std::uint32_t) std::lround (a * 255.0f);
    const auto premul = [&] (int shift) { return (((argb >> shift) & 0xFFu) * b.alpha + 127u) >> 8; };
    b.source = (b.alpha << 24) | (premul (16) << 16) | (premul (8) << 8) | premul (0);
    return b;
}

/** One destination pixel after a `mix` blend. */
inline std::uint32_t applyMix (const Blend& b, std::uint32_t dst) noexcept
{
    const std::uint32_t keep = 256u - b.alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t v = ((b.source >> shift) & 0xFFu) + ((((dst >> shift) & 0xFFu) * keep) >> 8);
        out |= (v > 255u ? 255u : v) << shift;
    }
    return out;
}

/** A `mix` blend over n pixels of a row: the same bytes as applyMix on each, four pixels at a time
    where SSE2 is there (every x86-64). */
inline void mixRow (const Blend& b, std::uint32_t* row, std::size_t n) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi16 ((short) (256u - b.alpha));
    const __m128i source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) b.source), zero);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + i));
        // (destination x keep) >> 8 fits 16 bits (255 x 256); the saturating pack holds sums at 255.
        const __m128i lo = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keep), 8));
        const __m128i hi = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keep), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (row + i), _mm_packus_epi16 (lo, hi));
    }
#endif
    for (; i < n; ++i)
        row[i] = applyMix (b, row[i]);
}

/** One destination pixel after any blend. */
inline std::uint32_t applyBlend (const Blend& b, std::uint32_t dst) noexcept
{
    switch (b.kind)
    {
        case Blend::Kind::opaque: return b.source;
        case Blend::Kind::mix: return applyMix (b, dst);
        case Blend::Kind::none: break;
    }
    return dst;
}

/** floor(v + 0.5) as a device pixel index. Values far outside any image (or not numbers) are held at
    +-2^24 so that a wild coordinate cannot overflow the conversion to int. */
inline int nearestPixel (float v) noexcept
{
    constexpr float limit = 16777216.0f;
    if (! (v > -limit))
        return -(int) limit;
    if (v > limit)
        return (int) limit;
    return (int) std::floor (v + 0.5f);
}

/** The device pixel edge of a logical coordinate: floor((logical + offset) x density + 0.5). */
inline int deviceEdge (float logical, float offset, int density) noexcept
{
    return nearestPixel ((logical + offset) * (float) density);
}

/** A rectangle in device pixels, end excluded. */
struct PixelRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    bool isEmpty() const noexcept { return x2 <= x1 || y2 <= y1; }
};

/** The part of r inside the clip rectangle (cx, cy, cw, ch). */
inline PixelRect clipped (PixelRect r, int cx, int cy, int cw, int ch) noexcept
{
    if (r.x1 < cx) r.x1 = cx;
    if (r.y1 < cy) r.y1 = cy;
    if (r.x2 > cx + cw) r.x2 = cx + cw;
    if (r.y2 > cy + ch) r.y2 = cy + ch;
    return r;
}
} // namespace px
