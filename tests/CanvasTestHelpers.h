#pragma once

#include "ui/pixel/PixelCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vdtest
{
/** The raw premultiplied 0xAARRGGBB word of a device pixel of an open canvas. */
inline std::uint32_t pixel (const px::Canvas& c, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*> (c.bitmap->getLinePointer (y))[x];
}

/** A canvas with an open frame, every pixel set to `background`. */
inline void openFilled (px::Canvas& c, int density, std::uint32_t background, bool sans = false,
                        float textScale = 1.25f)
{
    c.beginFrame (density, sans, textScale);
    c.fillReal (0, 0, c.image.getWidth(), c.image.getHeight(), background);
}

/** The pixels of a device rectangle as rows of '#' (equal to `ink`) and '.' (anything else). */
inline std::vector<std::string> picture (const px::Canvas& c, int x, int y, int w, int h, std::uint32_t ink)
{
    std::vector<std::string> rows;
    for (int j = 0; j < h; ++j)
    {
        std::string row;
        for (int i = 0; i < w; ++i)
            row += pixel (c, x + i, y + j) == ink ? '#' : '.';
        rows.push_back (row);
    }
    return rows;
}

/** How many pixels of the open canvas differ from `background`. */
inline int countChanged (const px::Canvas& c, std::uint32_t background)
{
    int n = 0;
    for (int y = 0; y < c.image.getHeight(); ++y)
        for (int x = 0; x < c.image.getWidth(); ++x)
            n += pixel (c, x, y) != background ? 1 : 0;
    return n;
}
} // namespace vdtest
