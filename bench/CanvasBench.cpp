#include "ui/pixel/Palette.h"
#include "ui/pixel/PixelCanvas.h"
#include "ui/pixel/PixelText.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// One full 320 x 200 frame at density 3 of the kind the screen draws: background and grid, boxes with
// shadows at lower opacity, chips, a roll of notes, and some forty texts in the typeface and the
// bitmap font.
namespace
{
using namespace vd::palette;

void drawFrame (px::Canvas& c, bool sans)
{
    c.beginFrame (3, sans, px::defaultTextScale);
    c.fill (0, 0, 320, 200, P[0]);
    for (int x = 0; x < 320; x += 10)
        c.fill ((float) x, 0, 1, 200, P[1]);
    for (int y = 0; y < 200; y += 10)
        c.fill (0, (float) y, 320, 1, P[1]);
    for (int i = 0; i < 12; ++i)
    {
        const float x = 7 + (float) (i % 6) * 51, y = 160 + (float) (i / 6) * 18;
        c.opacity = 0.5f;
        c.fill (x + 1, y + 1, 48, 15, P[6]);
        c.opacity = 1;
        c.fill (x, y, 48, 15, P[4]);
        c.fill (x, y, 48, 1, P[5]);
        c.text ("BUTTON " + juce::String (i), x + 3, y + 4, P[13], 1);
    }
    for (int f = 0; f < 8; ++f)
    {
        c.fill (60 + (float) f * 30, 9, 26, 9, P[19]);
        c.text (FN[(size_t) f], 66 + (float) f * 30, 10, P[14], 1);
    }
    c.fill (7, 23, 306, 130, P[24]);
    for (int n = 0; n < 200; ++n)
        c.fill (20 + (float) ((n * 37) % 280), 25 + (float) ((n * 13) % 125), 6, 1.5f, FAM[(size_t) (n % 8)]);
    for (int t = 0; t < 20; ++t)
        c.text ("STATUS LINE TEXT " + juce::String (t), 10 + (float) (t % 2) * 150, 30 + (float) t * 6, P[15], 1);
    c.text (juce::String::fromUTF8 ("MIDI \xe2\x86\x92 DAW \xe2\x9c\x93"), 240, 190, P[16], 1);
    c.endFrame();
}

void BM_FullFrameDensity3 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    px::Canvas c;
    const bool sans = state.range (0) != 0;
    for (auto _ : state)
    {
        drawFrame (c, sans);
        benchmark::DoNotOptimize (c.image.getPixelAt (160, 100));
    }
}
} // namespace

BENCHMARK (BM_FullFrameDensity3)->Arg (1)->Arg (0)->ArgName ("typeface")->Unit (benchmark::kMicrosecond);
