/*
 * Times three pieces of the screen composite apart from each other: building the glow, blending
 * pixels into a frame, and building the overlay. The first two take the density as their argument
 * and read a canvas drawn before the timed loop, so drawing stays out of their figures.
 */
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include "ui/screen/CrtComposite.h"
#include "ui/screen/CrtOverlay.h"

// The composite's stages on a canvas-sized image of varied colours.
namespace
{
juce::Image variedCanvas (int density)
{
    juce::Image image (juce::Image::ARGB, 320 * density, 200 * density, false);
    juce::Graphics g (image);
    juce::Random random (7);
    g.fillAll (juce::Colour (0xff00002a));
    for (int i = 0; i < 200; ++i)
    {
        // Setting the top byte makes the random colour opaque, so a box replaces what lies below
        // it.
        g.setColour (juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        // Positions are picked in 320 x 200 units and then scaled; at density 3 a box is 90 x 36
        // pixels.
        g.fillRect (random.nextInt (320) * density, random.nextInt (200) * density, 30 * density, 12 * density);
    }
    return image;
}

void glowRebuild (benchmark::State& state)
{
    const int d = (int) state.range (0);
    auto canvas = variedCanvas (d);
    juce::Image::BitmapData src (canvas, juce::Image::BitmapData::readOnly);
    std::vector<float> grid, scratch;
    std::vector<std::uint8_t> pixels;
    for (auto _ : state)
        vd::crt::buildGlow (vd::crt::PixelRows::of (src), d, 0, grid, scratch, pixels);
}

void pixelBlend (benchmark::State& state)
{
    const int d = (int) state.range (0);
    auto canvas = variedCanvas (d);
    juce::Image frame (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), false);
    juce::Image::BitmapData src (canvas, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (frame, juce::Image::BitmapData::writeOnly);
    // Three bytes per pixel: 960 x 600 x 3 = 1,728,000 at density 3.
    std::vector<std::uint8_t> glow ((size_t) canvas.getWidth() * (size_t) canvas.getHeight() * 3, 40);
    double now = 0.0;
    for (auto _ : state)
    {
        // Time moves on before each blend, so working out the parameters is part of the measured
        // cost.
        vd::crt::FrameBlender (vd::crt::blendParams (0, now += 0.016)).run (vd::crt::PixelRows::of (src), glow.data(),
                                                                           vd::crt::PixelRows::of (dst));
    }
}

void overlayRebuild (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::crt::buildOverlay (1920, 1200, 0, 3));
}
} // namespace

BENCHMARK (glowRebuild)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (pixelBlend)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (overlayRebuild)->Unit (benchmark::kMillisecond);
