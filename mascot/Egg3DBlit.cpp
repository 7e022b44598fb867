/*
 * Paints a rendered RGBA image onto canvas pixels and records the canvas colours over the same
 * kind of rectangle. Both functions cut their loops with one helper, so equal arguments cover
 * equal pixels. They keep no state; captureMask reads what the canvas holds at that moment, so
 * calling it before or after blitFrame decides whether the egg is in the colours.
 */
#include "mascot/Egg3DBlit.h"

#include <algorithm>

#include "ui/pixel/PixelBlend.h"

namespace vd::egg3d
{
namespace
{
/** rect cut to the clip and to the pixels. */
DeviceRect visible (const DeviceRect& rect, const Clip& clip, const Pixels& canvas)
{
    // Without an overlap x2 <= x1 or y2 <= y1 results, and the callers' loops then do nothing.
    DeviceRect r;
    r.x1 = std::max ({ rect.x1, clip.x, 0 });
    r.y1 = std::max ({ rect.y1, clip.y, 0 });
    r.x2 = std::min ({ rect.x2, clip.x + clip.w, canvas.width });
    r.y2 = std::min ({ rect.y2, clip.y + clip.h, canvas.height });
    return r;
}

/** The source index along one axis for device index i of n, limited to the last source index. */
int sourceIndex (int i, int n, int sourceSize)
{
    // Samples at the pixel centre: 3 device pixels over 2 source pixels give 0.33, 1.0 and 1.67,
    // so indices 0, 1, 1.
    return std::min (sourceSize - 1, (int) (((double) i + 0.5) * sourceSize / n));
}
} // namespace

void blitFrame (const Frame& frame, const DeviceRect& rect, const Clip& clip, float opacity, const Pixels& canvas)
{
    const int columns = rect.width(), rows = rect.height();
    if (frame.rgba == nullptr || frame.width <= 0 || frame.height <= 0 || columns <= 0 || rows <= 0
        || canvas.data == nullptr)
        return;
    const auto r = visible (rect, clip, canvas);
    for (int y = r.y1; y < r.y2; ++y)
    {
        // Rows are stored bottom-up: the top device row takes the last stored row.
        const int fromTop = sourceIndex (y - rect.y1, rows, frame.height);
        const auto* src = frame.rgba + (size_t) (frame.height - 1 - fromTop) * (size_t) frame.width * 4;
        auto* dst = canvas.row (y);
        for (int x = r.x1; x < r.x2; ++x)
        {
            // Counted from rect and not from the cut r, so clipping hides part of the image
            // without shifting it.
            const auto* s = src + (size_t) sourceIndex (x - rect.x1, columns, frame.width) * 4;
            if (s[3] < 128)
                continue;
            const std::uint32_t argb = 0xff000000u | ((std::uint32_t) s[0] << 16) | ((std::uint32_t) s[1] << 8) | s[2];
            dst[x] = px::applyBlend (px::makeBlend (argb, opacity), dst[x]);
        }
    }
}

void captureMask (const Pixels& canvas, const DeviceRect& rect, const Clip& clip, std::vector<std::uint32_t>& colours,
                  std::vector<std::uint8_t>& mask)
{
    const int w = std::max (0, rect.width()), h = std::max (0, rect.height());
    colours.assign ((size_t) w * (size_t) h, 0u);
    mask.assign ((size_t) w * (size_t) h, 0);
    if (canvas.data == nullptr)
        return;
    const auto r = visible (rect, clip, canvas);
    for (int y = r.y1; y < r.y2; ++y)
    {
        const auto* row = canvas.row (y);
        for (int x = r.x1; x < r.x2; ++x)
        {
            // Also relative to rect: with w = 10 and rect.x1 = -2, the pixel at x = 0 in the
            // second row gets 10 + 2 = 12.
            const auto i = (size_t) (y - rect.y1) * (size_t) w + (size_t) (x - rect.x1);
            colours[i] = row[x];
            mask[i] = 1;
        }
    }
}
} // namespace vd::egg3d
