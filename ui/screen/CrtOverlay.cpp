/*
 * Computes the CRT overlay pixel by pixel and the moving band drawn over it. For each pixel
 * buildOverlay stacks scan line, colour stripe, vignette and glare in that order, and packs the
 * result as premultiplied ARGB. The overlay does not depend on time, so it can be kept for as long
 * as its overlayKey stays the same; the band is a function of time and is drawn separately.
 */
#include "ui/screen/CrtOverlay.h"

#include <algorithm>
#include <cmath>

namespace vd::crt
{
// Halves the count until a line is at least 2.5 device pixels high. At height 800 and density 3,
// 600 lines would be 1.33 high, so 300 are used (2.67). A halving that starts from 401 or fewer is
// the last one, whatever the height.
int scanLineCount (int physicalHeight, int density)
{
    int n = 200 * density;
    if (density >= 2)
        while ((double) physicalHeight / n < 2.5)
        {
            int before = n;
            n /= 2;
            if (before <= 401)
                break;
        }
    return n;
}

double scanLineDarkness (int level, int density)
{
    return (density < 3 ? 1.0 : 2.0 / density) * (level == 0 ? 0.44 : 0.22);
}

namespace
{
/** The dark length of a line's lower half accumulated from 0 to t. */
double darkUpTo (double t, double lineHeight)
{
    return std::floor (t / lineHeight) * lineHeight / 2.0 + std::max (0.0, std::fmod (t, lineHeight) - lineHeight / 2.0);
}

/** Premultiplied "over": a layer of colour (r, g, b) at alpha a onto the pixel so far. */
struct Accum
{
    double r = 0, g = 0, b = 0, a = 0;

    void over (double lr, double lg, double lb, double la)
    {
        r = lr * la + r * (1.0 - la);
        g = lg * la + g * (1.0 - la);
        b = lb * la + b * (1.0 - la);
        a = la + a * (1.0 - la);
    }
};

juce::uint8 toByte (double v) { return (juce::uint8) std::clamp ((int) (v * 255.0 + 0.5), 0, 255); }
} // namespace

// The difference of two running totals gives the dark part of one row even when lines do not fall
// on whole pixels. With line height 2.5, rows 0, 1 and 2 get 0, 0.75 and 0.5, together the dark
// half of 1.25.
double scanLineCoverage (int y, double lineHeight)
{
    return std::clamp (darkUpTo (y + 1, lineHeight) - darkUpTo (y, lineHeight), 0.0, 1.0);
}

juce::String overlayKey (int physicalW, int physicalH, int level, int density)
{
    return juce::String (physicalW) + "x" + juce::String (physicalH) + "/" + juce::String (level) + "/"
           + juce::String (density);
}

juce::Image buildOverlay (int pw, int ph, int level, int density)
{
    juce::Image image (juce::Image::ARGB, pw, ph, true);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);

    const bool strong = level == 0;
    const double lineHeight = (double) ph / scanLineCount (ph, density);
    const double darkness = scanLineDarkness (level, density);
    const double stripeAlpha = strong ? 0.035 : 0.018;

    for (int y = 0; y < ph; ++y)
    {
        const double scan = scanLineCoverage (y, lineHeight) * darkness;
        const double vy = (y + 0.5) / ph - 0.5;
        const double gy = (y + 0.5) / ph - 0.1;
        auto* out = reinterpret_cast<juce::uint32*> (bits.getLinePointer (y));
        for (int x = 0; x < pw; ++x)
        {
            Accum px;
            px.over (0, 0, 0, scan);
            int stripe = x % 3;
            px.over (stripe == 0, stripe == 1, stripe == 2, stripeAlpha);

            const double vx = ((x + 0.5) / pw - 0.5) / 1.2;
            const double r = std::sqrt (vx * vx + vy * vy);
            // Starts beyond the middle of the window's edges, so only the corners darken: there r
            // is about 0.65 and the alpha about 0.12.
            if (r > 0.58)
                px.over (0, 0, 0, std::min ((r - 0.58) / 0.42, 1.0) * 0.73);

            const double gx = (x + 0.5) / pw - 0.24;
            const double q = std::sqrt (gx * gx + gy * gy) / 1.18;
            if (q < 0.38)
                px.over (1, 1, 1, (1.0 - q / 0.38) * 0.09);

            // The channels are already multiplied by alpha, as JUCE's ARGB images expect, so they
            // must not be multiplied again.
            out[x] = ((juce::uint32) toByte (px.a) << 24) | ((juce::uint32) toByte (px.r) << 16)
                     | ((juce::uint32) toByte (px.g) << 8) | (juce::uint32) toByte (px.b);
        }
    }
    return image;
}

Band rollingBand (double renderTime, float componentHeight)
{
    // One pass takes 1.3 / 0.08 = 16.25 s. The top runs from -0.2 to 1.36 heights and the band is
    // 0.12 high, so it is outside the window at both ends and the jump back is not seen.
    double f = std::fmod (renderTime * 0.08, 1.3);
    return { (float) ((1.2 * f - 0.2) * componentHeight), 0.12f * componentHeight };
}

void drawRollingBand (juce::Graphics& g, const Band& band, float componentWidth)
{
    juce::ColourGradient gradient (juce::Colours::white.withAlpha ((juce::uint8) 0), 0.0f, band.top,
                                   juce::Colours::white.withAlpha ((juce::uint8) 0), 0.0f, band.top + band.height,
                                   false);
    gradient.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) 9));
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (0.0f, band.top, componentWidth, band.height));
}
} // namespace vd::crt
