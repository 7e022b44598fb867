#pragma once

#include <juce_graphics/juce_graphics.h>

// The CRT overlay laid over the scaled frame at the window's physical size: scan lines, a faint
// red-green-blue stripe, a dark vignette and a soft glare; and the rolling band of the strong setting.
namespace vd::crt
{
/** How many scan lines a ph-pixel-high overlay gets at canvas density d. */
int scanLineCount (int physicalHeight, int density);

/** The darkness of the scan lines (0.44 STRONG, 0.22 LIGHT; lighter at density 3 and 4). */
double scanLineDarkness (int level, int density);

/** The dark share of device row y (0..1) with line height L. */
double scanLineCoverage (int y, double lineHeight);

/** The overlay key: "1920x1200/1/3" for a 1920 x 1200 window, LIGHT, density 3. */
juce::String overlayKey (int physicalW, int physicalH, int level, int density);

/** A new, premultiplied ARGB overlay of physicalW x physicalH for a CRT level (0 or 1). */
juce::Image buildOverlay (int physicalW, int physicalH, int level, int density);

/** The rolling band's rectangle in component coordinates at a rendered time (seconds). */
struct Band
{
    float top = 0.0f;
    float height = 0.0f;
};
Band rollingBand (double renderTime, float componentHeight);

/** Fills the rolling band: white, alpha 0 at both ends and 9 in the middle. */
void drawRollingBand (juce::Graphics& g, const Band& band, float componentWidth);
} // namespace vd::crt
