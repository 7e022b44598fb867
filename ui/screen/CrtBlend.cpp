/*
 * Colours the screen's pixels in integer steps: each channel gets more saturation around the
 * pixel's luma, more contrast around 128, a screen blend with its glow byte and a brightness
 * factor. blendPixel does this for one pixel and serves merge3D, while FrameBlender runs the same
 * arithmetic over rows in 16-bit lanes, with SSE2 where present and plain arrays for the rest. The
 * paths are meant to give equal bytes, so a change to the formula belongs in the scalar functions,
 * blendChannelRow and blendChannel8 alike. scaleBrightness can apply the brightness afterwards to
 * a frame blended at 256.
 */
#include "ui/screen/CrtBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#include "ui/screen/CrtGlow.h"

namespace vd::crt
{
BlendParams blendParams (int level, double now)
{
    if (level != 0)
        return {};
    // The flicker factor runs from 0.985 to 1, so brightness lands between 252 and 256, within the
    // 256 that the 16-bit paths allow.
    double flicker = std::abs (std::sin (13.0 * now) * std::sin (47.0 * now)) * 0.015 + 0.985;
    return { 276, 294, (int) std::lround (flicker * 256.0) };
}

namespace
{
// The weights add up to 256, so a grey keeps its value, and the sum peaks at 255 x 256 = 65280,
// which still fits an unsigned 16-bit lane.
int luma (int r, int g, int b) { return (54 * r + 183 * g + 19 * b) >> 8; }

// The result is centred on 0. With the default parameters, v = 200 and y = 100 give a saturation
// step of 105, then (264 x 77) >> 8 = 79.
int contrasted (int v, int y, const BlendParams& p)
{
    int t = (p.contrast * (y + ((p.saturation * (v - y)) >> 8) - 128)) >> 8;
    return std::clamp (t, -128, 127);
}

int screenBlend (int t, int g, int brightness)
{
    // Multiplies the inverted glow by the inverted channel and inverts again, so more glow gives a
    // lighter result. For t = 79 at brightness 256, a glow of 0 gives 207 and one of 51 gives 255
    // - 38 = 217.
    int out = ((255 - ((255 - g) * (127 - t)) / 255) * brightness) >> 8;
    return std::min (out, 255);
}
} // namespace

int blendChannel (int v, int y, int g, const BlendParams& p)
{
    return screenBlend (contrasted (v, y, p), g, p.brightness);
}

std::uint32_t blendPixel (std::uint32_t src, const std::uint8_t* glow, const BlendParams& p)
{
    int r = red (src), g = green (src), b = blue (src);
    int y = luma (r, g, b);
    return opaque (blendChannel (r, y, glow[0], p), blendChannel (g, y, glow[1], p),
                   blendChannel (b, y, glow[2], p));
}

namespace
{
using i16 = std::int16_t;
using u16 = std::uint16_t;

/** The high half of a 16 x 16-bit product, (a x b) >> 16 rounded down. */
inline i16 mulHigh (i16 a, i16 b) { return (i16) (((std::int32_t) a * (std::int32_t) b) >> 16); }

/** One channel of a row on plain 16-bit arrays, so the compiler can vectorise it 8 or 16 lanes wide.
    Every step is the blend formula rewritten to stay within 16 bits, exactly:
    (s (v - Y)) >> 8 = ((v - Y) 4 x s 64) >> 16, (c u) >> 8 = (u 4 x c 64) >> 16, and for x <= 65025
    x / 255 = (x + 1 + (x >> 8)) >> 8. The result replaces v. */
void blendChannelRow (i16* __restrict v, const i16* __restrict y, const std::uint8_t* __restrict g, int n, i16 c64,
                      i16 sat64, u16 bright)
{
    for (int i = 0; i < n; ++i)
    {
        i16 s = mulHigh ((i16) ((v[i] - y[i]) * 4), sat64);
        i16 t = mulHigh ((i16) ((y[i] + s - 128) * 4), c64);
        t = t < -128 ? (i16) -128 : (t > 127 ? (i16) 127 : t);
        // The clamp above holds both factors to 0..255, so the product is at most 65025: it fits
        // an unsigned lane and stays in the range where the next line divides by 255 exactly.
        u16 x = (u16) ((u16) (255 - (i16) g[i]) * (u16) (127 - t));
        u16 q = (u16) ((u16) (x + 1 + (x >> 8)) >> 8);
        // At most 255 x 256 = 65280; a brightness above 256 could wrap here.
        u16 out = (u16) ((u16) ((u16) (255 - q) * bright) >> 8);
        v[i] = (i16) (out > 255 ? 255 : out);
    }
}

#if defined(__SSE2__)
/** The same 16-bit steps as blendChannelRow, eight pixels at a time in SSE2 (part of every x86-64). */
inline __m128i blendChannel8 (__m128i v, __m128i y, __m128i g, __m128i c64, __m128i sat64, __m128i bright)
{
    const __m128i k128 = _mm_set1_epi16 (128), k127 = _mm_set1_epi16 (127), k255 = _mm_set1_epi16 (255);
    const __m128i one = _mm_set1_epi16 (1);
    __m128i s = _mm_mulhi_epi16 (_mm_slli_epi16 (_mm_sub_epi16 (v, y), 2), sat64);
    __m128i t = _mm_mulhi_epi16 (_mm_slli_epi16 (_mm_sub_epi16 (_mm_add_epi16 (y, s), k128), 2), c64);
    t = _mm_max_epi16 (_mm_min_epi16 (t, k127), _mm_set1_epi16 (-128));
    // The low half holds the whole product, since it is at most 65025. It has to be read as
    // unsigned, hence the logical shifts that follow; an arithmetic shift would copy the top bit
    // down.
    __m128i x = _mm_mullo_epi16 (_mm_sub_epi16 (k255, g), _mm_sub_epi16 (k127, t));
    __m128i q = _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (x, one), _mm_srli_epi16 (x, 8)), 8);
    __m128i out = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_sub_epi16 (k255, q), bright), 8);
    return _mm_min_epi16 (out, k255);
}

/** Eight pixels from in to out, their glow bytes at r, g and b. */
inline void blend8 (const std::uint32_t* in, const std::uint8_t* gr, const std::uint8_t* gg, const std::uint8_t* gb,
                    std::uint32_t* out, __m128i c64, __m128i sat64, __m128i bright)
{
    const __m128i lowByte = _mm_set1_epi32 (0xff), zero = _mm_setzero_si128();
    const __m128i p0 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in));
    const __m128i p1 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + 4));
    const __m128i r = _mm_packs_epi32 (_mm_and_si128 (_mm_srli_epi32 (p0, 16), lowByte),
                                       _mm_and_si128 (_mm_srli_epi32 (p1, 16), lowByte));
    const __m128i g = _mm_packs_epi32 (_mm_and_si128 (_mm_srli_epi32 (p0, 8), lowByte),
                                       _mm_and_si128 (_mm_srli_epi32 (p1, 8), lowByte));
    const __m128i b = _mm_packs_epi32 (_mm_and_si128 (p0, lowByte), _mm_and_si128 (p1, lowByte));
    const __m128i y = _mm_srli_epi16 (_mm_add_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (r, _mm_set1_epi16 (54)),
                                                                    _mm_mullo_epi16 (g, _mm_set1_epi16 (183))),
                                                     _mm_mullo_epi16 (b, _mm_set1_epi16 (19))),
                                      8);
    // Loads exactly eight bytes, so the last group of a row does not read past its glow plane.
    auto glow8 = [&] (const std::uint8_t* plane)
    { return _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (plane)), zero); };
    const __m128i ro = blendChannel8 (r, y, glow8 (gr), c64, sat64, bright);
    const __m128i go = blendChannel8 (g, y, glow8 (gg), c64, sat64, bright);
    const __m128i bo = blendChannel8 (b, y, glow8 (gb), c64, sat64, bright);
    const __m128i lo = _mm_or_si128 (_mm_slli_epi16 (go, 8), bo);                 // G << 8 | B
    const __m128i hi = _mm_or_si128 (ro, _mm_set1_epi16 ((short) 0xff00));        // FF << 8 | R
    // Interleaving leaves the bytes in memory as B, G, R, FF, which is 0xFFRRGGBB in little-endian
    // order.
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm_unpacklo_epi16 (lo, hi));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4), _mm_unpackhi_epi16 (lo, hi));
}
#endif
} // namespace

FrameBlender::FrameBlender (const BlendParams& p) : params (p)
{
    // The vector lanes take contrast and saturation times 64 as signed 16-bit numbers, so both
    // must stay below 512; 294 gives 18816.
    jassert (params.contrast * 64 < 32768 && params.saturation * 64 < 32768 && params.brightness <= 256);
}

// The vector loop takes whole groups of eight and the plain arrays take the rest: a width of 20
// splits into 16 and 4, and without SSE2 the whole row goes the second way. The method can write
// to scratch although it is const, so calls on one object must not overlap.
void FrameBlender::blendRow (const std::uint32_t* in, const std::uint8_t* glowRow, int width, std::uint32_t* out) const
{
    int x1 = 0;  // the first column the vector loop left
    const int x2 = width;
#if defined(__SSE2__)
    {
        const __m128i c64 = _mm_set1_epi16 ((short) (params.contrast * 64));
        const __m128i sat64 = _mm_set1_epi16 ((short) (params.saturation * 64));
        const __m128i bright = _mm_set1_epi16 ((short) params.brightness);
        const auto w = (size_t) width;
        for (; x1 + 8 <= x2; x1 += 8)
            blend8 (in + x1, glowRow + x1, glowRow + w + x1, glowRow + 2 * w + x1, out + x1, c64, sat64, bright);
    }
#endif
    const int n = x2 - x1;
    if (n <= 0)
        return;
    if (scratch.size() < (size_t) n * 4)
        scratch.resize ((size_t) n * 4);
    i16* ch[3] = { scratch.data(), scratch.data() + n, scratch.data() + 2 * n };
    i16* luma = scratch.data() + 3 * n;
    const auto c64 = (i16) (params.contrast * 64), sat64 = (i16) (params.saturation * 64);
    const auto bright = (u16) params.brightness;

    in += x1;
    for (int x = 0; x < n; ++x)
    {
        const std::uint32_t p = in[x];
        ch[0][x] = (i16) ((p >> 16) & 0xff);
        ch[1][x] = (i16) ((p >> 8) & 0xff);
        ch[2][x] = (i16) (p & 0xff);
    }
    // Luma comes from the untouched channels, so it has to be finished before blendChannelRow
    // overwrites them.
    for (int x = 0; x < n; ++x)
        luma[x] = (i16) ((u16) (54 * (u16) ch[0][x] + 183 * (u16) ch[1][x] + 19 * (u16) ch[2][x]) >> 8);
    // The glow planes lie a full width apart, not n, and x1 skips the columns already done.
    for (int k = 0; k < 3; ++k)
        blendChannelRow (ch[k], luma, glowRow + (size_t) k * (size_t) width + (size_t) x1, n, c64, sat64, bright);
    out += x1;
    for (int x = 0; x < n; ++x)
        out[x] = 0xff000000u | ((std::uint32_t) ch[0][x] << 16) | ((std::uint32_t) ch[1][x] << 8) | (std::uint32_t) ch[2][x];
}

void FrameBlender::run (const PixelRows& src, const std::uint8_t* glow, const PixelRows& dst) const
{
    // blendRow looks for G and B one and two widths after this R pointer, so it relies on
    // glowIndex keeping a row's three planes next to each other.
    for (int y = 0; y < src.height; ++y)
        blendRow (src.row (y), glow + glowIndex (0, y, 0, src.width), src.width, dst.row (y));
}

void scaleBrightness (const std::uint32_t* in, int n, int brightness, std::uint32_t* out)
{
    // Every channel of an unflickered pixel is 255 - q for the blend's q, and the flicker takes it
    // to ((255 - q) x b) >> 8: scaling afterwards gives the very bytes of blending with b at once.
    const auto b = (std::uint32_t) brightness;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), scale = _mm_set1_epi16 ((short) brightness);
    const __m128i alphaBytes = _mm_set1_epi32 ((int) 0xff000000u);
    for (; x + 4 <= n; x += 4)
    {
        const __m128i p = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + x));
        // Alpha is scaled along with the colours, so the store below sets it back to 255.
        const __m128i lo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (p, zero), scale), 8);
        const __m128i hi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (p, zero), scale), 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm_or_si128 (_mm_packus_epi16 (lo, hi), alphaBytes));
    }
#endif
    for (; x < n; ++x)
    {
        const std::uint32_t p = in[x];
        // Red and blue share one multiplication: with b at most 256, blue's product stays below
        // bit 16 and red's still fits the 32 bits. A channel of 200 at brightness 252 becomes 196.
        const std::uint32_t rb = ((((p & 0x00ff00ffu) * b) >> 8) & 0x00ff00ffu);
        const std::uint32_t g = ((((p & 0x0000ff00u) * b) >> 8) & 0x0000ff00u);
        out[x] = 0xff000000u | rb | g;
    }
}

void copyRows (const PixelRows& src, const PixelRows& dst)
{
    for (int y = 0; y < src.height; ++y)
        std::memcpy (dst.row (y), src.row (y), (size_t) src.width * 4);
}

void merge3D (const Merge3D& m, int level, const BlendParams& p, const std::uint8_t* glow, int canvasW,
              int canvasH, const PixelRows& out)
{
    for (int row = 0; row < m.frameH; ++row)
    {
        const std::uint8_t* srcRow = m.rgba + (size_t) (m.frameH - 1 - row) * (size_t) m.frameW * 4;
        std::uint32_t* dstRow = out.row (row);
        // Samples at pixel centres: with frameH 100 and placeH 200, row 0 maps to 1.0 and row 99
        // to 199.0. The min below keeps the index inside the mask.
        double fy = (row + 0.5) * m.placeH / m.frameH;
        int my = std::min ((int) fy, m.placeH - 1);
        for (int col = 0; col < m.frameW; ++col)
        {
            const std::uint8_t* s = srcRow + (size_t) col * 4;
            double fx = (col + 0.5) * m.placeW / m.frameW;
            int mx = std::min ((int) fx, m.placeW - 1);
            bool shows = s[3] >= 128 && m.mask[(size_t) my * (size_t) m.placeW + (size_t) mx] != 0;
            if (! shows)
            {
                dstRow[col] = 0;
                continue;
            }
            if (level == 2 || glow == nullptr)
            {
                dstRow[col] = opaque (s[0], s[1], s[2]);
                continue;
            }
            // The glow is looked up in canvas coordinates, unlike the mask; where the frame hangs
            // over the canvas edge, the clamp takes the nearest border pixel.
            int gx = std::clamp ((int) (m.placeX + fx), 0, canvasW - 1);
            int gy = std::clamp ((int) (m.placeY + fy), 0, canvasH - 1);
            const std::uint8_t g[3] = { glow[glowIndex (gx, gy, 0, canvasW)], glow[glowIndex (gx, gy, 1, canvasW)],
                                        glow[glowIndex (gx, gy, 2, canvasW)] };
            dstRow[col] = blendPixel (opaque (s[0], s[1], s[2]), g, p);
        }
    }
}
} // namespace vd::crt
