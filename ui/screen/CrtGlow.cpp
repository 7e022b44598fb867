/*
 * Builds the soft glow laid over the canvas. The canvas is sampled into a coarse grid of float
 * cells, blurred across and down, toned, and resampled to one byte per channel and device pixel.
 * buildGlow does this for the whole screen; rebuildGlowChanges compares the new grid with the one
 * last shown and resamples only the device rows that depend on a changed glow row. Both share
 * makeGlowGrid and resampleGlowRows, so they give the same bytes.
 */
#include "ui/screen/CrtGlow.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace vd::crt
{
float glowStrength (int level) { return level == 0 ? 0.6f : 0.3f; }

// A cell covers 2 x 2 units, which is 2 * density device pixels a side, and is represented by four
// pixels, one per unit. At density 2, cell 3 reads columns 12 and 14. The canvas must be large
// enough for the last cell's second sample.
void sampleGlow (const PixelRows& canvas, int density, std::vector<float>& grid)
{
    grid.assign ((size_t) kGlowFloats, 0.0f);
    const int d = density;
    for (int cy = 0; cy < kGlowH; ++cy)
    {
        const std::uint32_t* rows[2] = { canvas.row (2 * d * cy), canvas.row (2 * d * cy + d) };
        float* cell = grid.data() + (size_t) cy * kGlowW * 3;
        for (int cx = 0; cx < kGlowW; ++cx, cell += 3)
        {
            int r = 0, g = 0, b = 0;
            for (auto* row : rows)
                for (int x : { 2 * d * cx, 2 * d * cx + d })
                {
                    auto p = row[x];
                    r += red (p);
                    g += green (p);
                    b += blue (p);
                }
            // Four samples of at most 255 add up to at most 1020, so a cell lies in 0..1.
            cell[0] = (float) r / 1020.0f;
            cell[1] = (float) g / 1020.0f;
            cell[2] = (float) b / 1020.0f;
        }
    }
}

// One direction of a separable blur. src and dst must be different buffers, since neighbours are
// still read after a cell has been written.
void blurGlowPass (const std::vector<float>& src, std::vector<float>& dst, bool horizontal)
{
    static constexpr float weights[5] = { 1.0f, 2.0f, 3.0f, 2.0f, 1.0f };
    dst.resize ((size_t) kGlowFloats);
    for (int y = 0; y < kGlowH; ++y)
        for (int x = 0; x < kGlowW; ++x)
        {
            float sum[3] = { 0.0f, 0.0f, 0.0f };
            for (int k = -2; k <= 2; ++k)
            {
                // Past the border the edge cell is repeated. The weights therefore still add up to
                // 9, and an even area keeps its brightness right up to the edge.
                int nx = horizontal ? std::clamp (x + k, 0, kGlowW - 1) : x;
                int ny = horizontal ? y : std::clamp (y + k, 0, kGlowH - 1);
                const float* n = src.data() + ((size_t) ny * kGlowW + (size_t) nx) * 3;
                for (int c = 0; c < 3; ++c)
                    sum[c] += weights[k + 2] * n[c];
            }
            float* out = dst.data() + ((size_t) y * kGlowW + (size_t) x) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = sum[c] / 9.0f;
        }
}

// Each pass writes into scratch and the swap brings its result back to grid, so after two passes
// the finished blur is in grid and scratch holds the half-done one.
void blurGlow (std::vector<float>& grid, std::vector<float>& scratch)
{
    blurGlowPass (grid, scratch, true);
    grid.swap (scratch);
    blurGlowPass (grid, scratch, false);
    grid.swap (scratch);
}

// Brightens by 1.5, pushes the channels away from their luminance by 1.3 for stronger colour,
// clamps and scales. A cell with red 0.4 alone becomes 0.6 with luminance 0.128; red rises to
// 0.742, while green and blue fall to -0.038 and are clamped to 0. Greys keep their hue, and no
// channel ends above strength.
void toneGlow (std::vector<float>& grid, float strength)
{
    for (size_t i = 0; i + 2 < grid.size(); i += 3)
    {
        float r = grid[i] * 1.5f, g = grid[i + 1] * 1.5f, b = grid[i + 2] * 1.5f;
        float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        grid[i] = std::clamp (y + 1.3f * (r - y), 0.0f, 1.0f) * strength;
        grid[i + 1] = std::clamp (y + 1.3f * (g - y), 0.0f, 1.0f) * strength;
        grid[i + 2] = std::clamp (y + 1.3f * (b - y), 0.0f, 1.0f) * strength;
    }
}

namespace
{
/** Cell index and 8-bit fraction of one device coordinate on a glow axis. */
struct Tap
{
    int index;
    int frac;
};

/** Truncated and clamped to a byte. */
inline std::uint8_t toByte (float v) { return (std::uint8_t) (v >= 255.0f ? 255 : (v <= 0.0f ? 0 : (int) v)); }

/** One device row's bytes of a channel from the two glow rows around it, top x wy0 + bottom x wy1. */
void mixRows (const float* top, const float* bottom, float wy0, float wy1, size_t n, std::uint8_t* out)
{
    size_t x = 0;
#if defined(__SSE2__)
    // The same single-precision steps in the same order, four lanes at a time; the values stay
    // within 0..255.5, so truncating and saturating packs give toByte's bytes.
    const __m128 w0 = _mm_set1_ps (wy0), w1 = _mm_set1_ps (wy1), half = _mm_set1_ps (0.5f);
    auto four = [&] (size_t i)
    {
        __m128 v = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (top + i), w0), _mm_mul_ps (_mm_loadu_ps (bottom + i), w1));
        return _mm_cvttps_epi32 (_mm_add_ps (v, half));
    };
    for (; x + 16 <= n; x += 16)
    {
        const __m128i lo = _mm_packs_epi32 (four (x), four (x + 4));
        const __m128i hi = _mm_packs_epi32 (four (x + 8), four (x + 12));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm_packus_epi16 (lo, hi));
    }
#endif
    // Takes what the blocks of 16 left over: for 1000 values, 62 blocks cover 992 and the last 8
    // are done here. Without SSE2 it does the whole row.
    for (; x < n; ++x)
        out[x] = toByte (top[x] * wy0 + bottom[x] * wy1 + 0.5f);
}

std::vector<Tap> axisTaps (int size, int density, double lastCell)
{
    std::vector<Tap> taps ((size_t) size);
    for (int i = 0; i < size; ++i)
    {
        // Maps the pixel's centre to cell centres, a cell being 2 * density pixels wide. At
        // density 2, pixel 5 gives 5.5 / 4 - 0.5 = 0.875, so index 0 and fraction 224. The upper
        // clamp stays just under a whole number so that index + 1 is still a cell of the grid.
        double s = std::clamp ((i + 0.5) / (2.0 * density) - 0.5, 0.0, lastCell);
        int whole = (int) s;
        taps[(size_t) i] = { whole, (int) ((s - whole) * 256.0) };
    }
    return taps;
}
} // namespace

// pixels must already have its full size and hold the previous bytes, as rows are compared with it
// and skipped rows are left alone. changedRows may be null; otherwise it needs one flag per device
// row, and flags are only set here, not cleared.
void resampleGlowRows (const std::vector<float>& grid, int width, int height, int density, const RowFlags& glowRows,
                       std::vector<std::uint8_t>& pixels, RowFlags* changedRows)
{
    jassert (pixels.size() == (size_t) width * (size_t) height * 3 && glowRows.size() == (size_t) kGlowH);
    const auto rows = axisTaps (height, density, 98.999);
    const auto cols = axisTaps (width, density, 158.999);

    // Each glow row is first resampled across to the device width, one plane per channel, and kept
    // while the device rows between it and the next glow row are made: a device row then only mixes
    // two such rows with contiguous loads (the scale to bytes is folded into the row weights).
    const auto w = (size_t) width;
    // Room for two glow rows of three planes each; upper and lower point at the halves and trade
    // places as y moves down.
    std::vector<float> across (w * 6);
    std::vector<std::uint8_t> made (w * 3);
    float* upper = across.data();
    float* lower = upper + w * 3;
    auto resampleRow = [&] (int glowRow, float* out)
    {
        const float* cells = grid.data() + (size_t) glowRow * kGlowW * 3;
        for (int c = 0; c < 3; ++c)
            for (size_t x = 0; x < w; ++x)
            {
                const auto tap = cols[x];
                // The two column weights add up to 256, so these values are 256 times too large
                // until the row weights bring them back.
                out[(size_t) c * w + x] = cells[tap.index * 3 + c] * (float) (256 - tap.frac)
                                          + cells[(tap.index + 1) * 3 + c] * (float) tap.frac;
            }
    };

    int upperRow = -1;
    for (int y = 0; y < height; ++y)
    {
        const auto ry = rows[(size_t) y];
        // A device row depends on just these two glow rows. At density 2, a change in glow row 40
        // alone reaches device rows 158 to 165.
        if (glowRows[(size_t) ry.index] == 0 && glowRows[(size_t) ry.index + 1] == 0)
            continue;
        if (ry.index != upperRow)
        {
            // Moving down by one glow row, the old lower row becomes the upper one and only one
            // new row is resampled. After skipped rows the step can be larger, and then both are
            // made again.
            if (upperRow >= 0 && ry.index == upperRow + 1)
            {
                std::swap (upper, lower);
                resampleRow (ry.index + 1, lower);
            }
            else
            {
                resampleRow (ry.index, upper);
                resampleRow (ry.index + 1, lower);
            }
            upperRow = ry.index;
        }
        // Together the weights are 256 * 255 / 65536, which undoes the column factor of 256 and
        // scales to bytes: a cell value of 1.0 comes out as 255.
        const float wy0 = (float) (256 - ry.frac) * (255.0f / 65536.0f), wy1 = (float) ry.frac * (255.0f / 65536.0f);
        for (int c = 0; c < 3; ++c)
        {
            const float* top = upper + (size_t) c * w;
            const float* bottom = lower + (size_t) c * w;
            std::uint8_t* plane = made.data() + (size_t) c * w;
            mixRows (top, bottom, wy0, wy1, w, plane);
        }
        // A row's three planes lie together (glowIndex), so one comparison tells whether it moved.
        std::uint8_t* row = pixels.data() + glowIndex (0, y, 0, width);
        // A glow row can change by less than a byte step; such a device row keeps its bytes and is
        // not marked, so it causes no new blend.
        if (std::memcmp (row, made.data(), w * 3) != 0)
        {
            std::memcpy (row, made.data(), w * 3);
            if (changedRows != nullptr)
                (*changedRows)[(size_t) y] = 1;
        }
    }
}

void resampleGlow (const std::vector<float>& grid, int width, int height, int density,
                   std::vector<std::uint8_t>& pixels)
{
    pixels.resize ((size_t) width * (size_t) height * 3);
    // With all glow rows marked and no change flags wanted, this is the full rebuild.
    resampleGlowRows (grid, width, height, density, RowFlags ((size_t) kGlowH, 1), pixels, nullptr);
}

namespace
{
/** The toned glow grid of a canvas, before it is resampled to device rows. */
void makeGlowGrid (const PixelRows& canvas, int density, int level, std::vector<float>& grid, std::vector<float>& scratch)
{
    sampleGlow (canvas, density, grid);
    scratch.resize ((size_t) kGlowFloats);
    blurGlow (grid, scratch);
    toneGlow (grid, glowStrength (level));
}
} // namespace

void buildGlow (const PixelRows& canvas, int density, int level, std::vector<float>& grid,
                std::vector<float>& scratch, std::vector<std::uint8_t>& pixels)
{
    makeGlowGrid (canvas, density, level, grid, scratch);
    resampleGlow (grid, canvas.width, canvas.height, density, pixels);
}

void rebuildGlowChanges (const PixelRows& canvas, int density, int level, std::vector<float>& grid,
                         std::vector<float>& scratch, std::vector<float>& shown, std::vector<std::uint8_t>& pixels,
                         RowFlags& changedRows)
{
    makeGlowGrid (canvas, density, level, grid, scratch);

    const size_t bytes = (size_t) canvas.width * (size_t) canvas.height * 3;
    // Has to be worked out before the resize below, which would hide that the buffer had another
    // size.
    const bool fresh = pixels.size() != bytes || shown.size() != grid.size();
    pixels.resize (bytes);
    RowFlags glowRows ((size_t) kGlowH, fresh ? 1 : 0);
    const size_t rowFloats = (size_t) kGlowW * 3;
    // Rows are compared bit for bit with the grid the current bytes came from; a fresh start has
    // them all marked already.
    for (size_t r = 0; ! fresh && r < (size_t) kGlowH; ++r)
        glowRows[r] = std::memcmp (grid.data() + r * rowFloats, shown.data() + r * rowFloats, rowFloats * sizeof (float)) != 0;
    // Stored only after the comparison, as the reference for the next call.
    shown = grid;
    resampleGlowRows (grid, canvas.width, canvas.height, density, glowRows, pixels, &changedRows);
}
} // namespace vd::crt
