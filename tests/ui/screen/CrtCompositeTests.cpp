/*
 * Checks the CRT look in two ways: against a Python reference that works on dumped files, and
 * against small values worked out by hand. The first test draws seeded canvases, runs them through
 * compositeFrame and merge3D, and builds overlays with buildOverlay. It writes raw inputs and
 * results to a temporary folder, lists them in cases.json and lets the script judge them. The
 * remaining tests call the helpers directly: glow timing, blend parameters, single pixels, scan
 * lines and the rolling band. Glow buffers are shared between a test and the code under test, so
 * their contents can be inspected after a call.
 */
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "tests/RunTool.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"
#include "ui/screen/CrtComposite.h"
#include "ui/screen/CrtOverlay.h"

namespace
{
using namespace vd::crt;

/** A canvas-like test picture: coloured blocks on logical pixels plus a few single device pixels,
    so both the glow's sampling positions and the per-pixel blend see varied colours. */
juce::Image testCanvas (int density, juce::uint32 seed)
{
    // The last argument leaves the pixels uncleared, so the fillAll below must cover the whole
    // image before anything else is drawn.
    juce::Image image (juce::Image::ARGB, 320 * density, 200 * density, false);
    juce::Random random ((juce::int64) seed);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff00002a));
    for (int i = 0; i < 120; ++i)
    {
        // Forcing the top byte to ff keeps the random colour opaque, as the canvas should have no
        // see-through pixels.
        auto colour = juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u);
        g.setColour (colour);
        g.fillRect (random.nextInt (320) * density, random.nextInt (200) * density,
                    (1 + random.nextInt (60)) * density, (1 + random.nextInt (40)) * density);
    }
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    // These coordinates are device pixels, not multiplied by density, so neighbours inside one
    // logical pixel can differ.
    for (int i = 0; i < 2000; ++i)
        bits.setPixelColour (random.nextInt (image.getWidth()), random.nextInt (image.getHeight()),
                             juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

bool writeRaw (const juce::File& file, const void* data, size_t bytes)
{
    // juce::FileOutputStream appends to an existing file, so an old one has to go first or the raw
    // data would follow stale bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The stream buffers its writes. Flushing before reading the status lets a failure that shows
    // up only on the disk write count too.
    return out.openedOk() && out.write (data, bytes) && (out.flush(), out.getStatus().wasOk());
}

// Dumps the pixels as tightly packed rows with no header, so a reader must get the width and
// height from elsewhere. Copying row by row leaves out any padding between lines. The image must
// have 4 bytes per pixel.
bool writeImage (const juce::File& file, const juce::Image& image)
{
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    juce::MemoryBlock block;
    for (int y = 0; y < bits.height; ++y)
        block.append (bits.getLinePointer (y), (size_t) bits.width * 4);
    return writeRaw (file, block.getData(), block.getSize());
}

// Owns the storage behind a GlowState. The state refers back to these members, so a Buffers must
// outlive the state taken from it, and tests can read pixels and key here after a call.
struct Buffers
{
    std::vector<float> grid, scratch;
    std::vector<std::uint8_t> pixels;
    // Real keys are level + 8 x width and so never negative; -1 matches none of them and makes the
    // first frame build its glow.
    int tick = 0, key = -1;
    GlowState state() { return { grid, scratch, pixels, tick, key }; }
};
} // namespace

// The composite and the overlay against an independent numpy reading of the same formulas,
// at every CRT strength and at the densities that change the sampling and the scan lines.
TEST (CrtComposite, MatchesIndependentReference)
{
    vdtest::TempDir folder ("vd_crt_reference");
    auto dir = folder.path();

    juce::var frames, overlays;
    // Resizing turns the empty var into an array, so the JSON holds a list even before the first
    // append.
    frames.resize (0);
    overlays.resize (0);
    // A fixed time keeps the flicker repeatable. It is also stored with each case so that the
    // reference can use the same moment.
    const double now = 1234.567;

    for (int density : { 1, 2, 3, 4 })
    {
        auto canvas = testCanvas (density, (juce::uint32) (17 * density));
        const int w = canvas.getWidth(), h = canvas.getHeight();
        auto tag = juce::String (density);
        ASSERT_TRUE (writeImage (dir.getChildFile ("canvas" + tag + ".bin"), canvas));

        for (int level : { 0, 1, 2 })
        {
            auto name = tag + "_" + juce::String (level);
            juce::Image frame (juce::Image::ARGB, w, h, false);
            // Fresh buffers for each case: a glow left from another strength or density must not
            // leak into this one.
            Buffers b;
            auto glow = b.state();
            {
                // The inner scope ends the pixel access before writeImage opens the frame for
                // reading.
                juce::Image::BitmapData src (canvas, juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData dst (frame, juce::Image::BitmapData::writeOnly);
                compositeFrame (PixelRows::of (src), density, level, now, glow, PixelRows::of (dst));
            }
            auto* obj = new juce::DynamicObject();
            obj->setProperty ("w", w);
            obj->setProperty ("h", h);
            obj->setProperty ("density", density);
            obj->setProperty ("level", level);
            obj->setProperty ("now", now);
            obj->setProperty ("canvas", "canvas" + tag + ".bin");
            obj->setProperty ("frame", "frame" + name + ".bin");
            ASSERT_TRUE (writeImage (dir.getChildFile ("frame" + name + ".bin"), frame));
            // Strength 2 has no glow, so its case carries no "glow" entry.
            if (level < 2)
            {
                // Three bytes for each device pixel, without alpha: 320 x 200 x 3 = 192000 at
                // density 1.
                ASSERT_EQ (b.pixels.size(), (size_t) w * (size_t) h * 3);
                obj->setProperty ("glow", "glow" + name + ".bin");
                ASSERT_TRUE (writeRaw (dir.getChildFile ("glow" + name + ".bin"), b.pixels.data(), b.pixels.size()));
            }

            // A 3D frame smaller than its place, half of it transparent, a mask with holes.
            Merge3D m;
            // At density 1 the place is 30 x 25, smaller than this frame; from density 2 (60 x 50)
            // it is larger. Both directions of scaling are therefore covered.
            m.frameW = 37;
            m.frameH = 29;
            m.placeX = 10 * density;
            m.placeY = 12 * density;
            m.placeW = 30 * density;
            m.placeH = 25 * density;
            std::vector<std::uint8_t> rgba ((size_t) m.frameW * (size_t) m.frameH * 4);
            juce::Random random (99);
            for (auto& byte : rgba)
                byte = (std::uint8_t) random.nextInt (256);
            // The mask has one cell per device pixel of the place, while rgba has the frame's own
            // size. About three cells in four are set.
            std::vector<std::uint8_t> mask ((size_t) m.placeW * (size_t) m.placeH);
            for (auto& cell : mask)
                cell = random.nextInt (4) != 0 ? 1 : 0;
            // Merge3D keeps bare pointers, so both vectors must stay alive and unresized until
            // merge3D returns.
            m.rgba = rgba.data();
            m.mask = mask.data();
            // The merged result has the size of the 3D frame, not of its place on the canvas.
            juce::Image out (juce::Image::ARGB, m.frameW, m.frameH, true);
            {
                juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
                merge3D (m, level, blendParams (level, now), level < 2 ? b.pixels.data() : nullptr, w, h,
                         PixelRows::of (dst));
            }
            auto* merge = new juce::DynamicObject();
            for (auto [key, value] : { std::pair<const char*, int> { "frameW", m.frameW }, { "frameH", m.frameH },
                                       { "placeX", m.placeX }, { "placeY", m.placeY }, { "placeW", m.placeW },
                                       { "placeH", m.placeH } })
                merge->setProperty (key, value);
            merge->setProperty ("rgba", "rgba" + name + ".bin");
            merge->setProperty ("mask", "mask" + name + ".bin");
            merge->setProperty ("out", "merged" + name + ".bin");
            ASSERT_TRUE (writeRaw (dir.getChildFile ("rgba" + name + ".bin"), rgba.data(), rgba.size()));
            ASSERT_TRUE (writeRaw (dir.getChildFile ("mask" + name + ".bin"), mask.data(), mask.size()));
            ASSERT_TRUE (writeImage (dir.getChildFile ("merged" + name + ".bin"), out));
            obj->setProperty ("merge", juce::var (merge));
            frames.append (juce::var (obj));
        }
    }

    // Overlay sizes: a 1.5x window at density 3, a small one that halves the scan lines twice,
    // and odd sizes that leave a partial line and a partial stripe.
    for (auto [pw, ph, density] : { std::tuple { 1440, 900, 3 }, std::tuple { 480, 300, 4 }, std::tuple { 641, 397, 2 },
                                    std::tuple { 333, 211, 1 } })
        for (int level : { 0, 1 })
        {
            // The name leaves out the density, which works because each width appears once in the
            // list; a second case with the same width would overwrite the first one's file.
            auto name = "overlay" + juce::String (pw) + "_" + juce::String (level) + ".bin";
            ASSERT_TRUE (writeImage (dir.getChildFile (name), buildOverlay (pw, ph, level, density)));
            auto* obj = new juce::DynamicObject();
            obj->setProperty ("pw", pw);
            obj->setProperty ("ph", ph);
            obj->setProperty ("level", level);
            obj->setProperty ("density", density);
            obj->setProperty ("file", name);
            overlays.append (juce::var (obj));
        }

    auto* root = new juce::DynamicObject();
    root->setProperty ("frames", frames);
    root->setProperty ("overlays", overlays);
    ASSERT_TRUE (dir.getChildFile ("cases.json").replaceWithText (juce::JSON::toString (juce::var (root))));

    auto script = vdtest::sourceDir().getChildFile ("tests/tools/crt_reference.py").getFullPathName();
    auto reference = vdtest::runTool ({ "/usr/bin/python3", script, dir.getFullPathName() }, 60000);
    // A reference that cannot start fails the test instead of skipping it. Its output is printed
    // if it reports a mismatch.
    ASSERT_TRUE (reference.started);
    EXPECT_TRUE (reference.ok) << reference.output;
}

TEST (CrtComposite, GlowRebuildsOnKeyChangeAndEverySecondFrame)
{
    Buffers b;
    auto glow = b.state();
    // First frame: no key yet.
    EXPECT_TRUE (glowDue (glow, 1, 960, 600));
    // Stands in for the rebuild that a true answer calls for, giving the buffer its size for 960 x
    // 600.
    b.pixels.resize (960 * 600 * 3);
    // Same key: every second frame (the counter becomes 1, 2, 3, 4).
    EXPECT_FALSE (glowDue (glow, 1, 960, 600));
    EXPECT_TRUE (glowDue (glow, 1, 960, 600));
    EXPECT_FALSE (glowDue (glow, 1, 960, 600));
    // A new strength or a new width rebuilds at once.
    EXPECT_TRUE (glowDue (glow, 0, 960, 600));
    // Multiplying the width by 8 leaves room for the strength below it: strength 0 gives 7680
    // here, strength 1 gave 7681.
    EXPECT_EQ (b.key, 0 + 8 * 960);
    EXPECT_TRUE (glowDue (glow, 0, 1280, 800));
}

// The factors are fixed point with 256 as 1.0, so 264 is about 1.03 and a brightness of 256
// changes nothing.
TEST (CrtComposite, BlendParametersPerStrength)
{
    auto light = blendParams (1, 3.0);
    EXPECT_EQ (light.contrast, 264);
    EXPECT_EQ (light.saturation, 269);
    EXPECT_EQ (light.brightness, 256);
    // The strong flicker stays between 252 (0.985 x 256 = 252.16) and 256.
    for (double t = 0.0; t < 5.0; t += 0.0137)
    {
        auto strong = blendParams (0, t);
        EXPECT_EQ (strong.contrast, 276);
        EXPECT_EQ (strong.saturation, 294);
        EXPECT_GE (strong.brightness, 252);
        EXPECT_LE (strong.brightness, 256);
    }
    EXPECT_EQ (blendParams (0, 0.0).brightness, 252);
}

// All three pixels are grey, so every channel equals Y, saturation has no effect and the sums can
// be followed on one channel.
TEST (CrtComposite, BlendOfHandComputedPixels)
{
    BlendParams light;
    // Black with no glow: Y 0, t = (264 x -128) >> 8 = -132 -> -128; out = (255 - 255 x 255 / 255) = 0.
    std::uint8_t none[3] = { 0, 0, 0 };
    EXPECT_EQ (blendPixel (0xff000000u, none, light), 0xff000000u);
    // White: Y 255, t = (264 x 127) >> 8 = 130 -> 127; out = 255 - 0 = 255.
    EXPECT_EQ (blendPixel (0xffffffffu, none, light), 0xffffffffu);
    // Mid grey 128 with glow 100: Y = (256 x 128) >> 8 = 128, t = 0; out = 255 - (155 x 127) / 255 = 255 - 77 = 178.
    std::uint8_t glow[3] = { 100, 100, 100 };
    EXPECT_EQ (blendPixel (0xff808080u, glow, light), 0xffb2b2b2u);
}

TEST (CrtOverlay, ScanLineCountAndDarkness)
{
    struct Case
    {
        // The expected count starts from 200 x density and halves while a line gets less than 2.5
        // pixels, but not below 200. A height of 300 at density 2 goes 400 -> 200 and stops there,
        // although 300 / 200 is only 1.5. A height of 1500 at density 3 gives exactly 2.5 and
        // keeps its 600 lines.
        int ph, density, lines;
    };
    // 1200 / 600 = 2 < 2.5 halves to 300; 600 / 800 halves 800 -> 400 -> 200 and stops after 400;
    // density 1 never halves.
    for (auto c : { Case { 1200, 3, 300 }, Case { 600, 4, 200 }, Case { 300, 2, 200 }, Case { 2000, 2, 400 },
                    Case { 150, 1, 200 }, Case { 1500, 3, 600 } })
        EXPECT_EQ (scanLineCount (c.ph, c.density), c.lines) << c.ph << " at " << c.density;

    EXPECT_DOUBLE_EQ (scanLineDarkness (0, 2), 0.44);
    EXPECT_DOUBLE_EQ (scanLineDarkness (1, 1), 0.22);
    // Above density 2 the darkness shrinks by 2 / density; strength 1 starts from half of strength
    // 0, so at density 4 it is 0.22 x 0.5 = 0.11.
    EXPECT_DOUBLE_EQ (scanLineDarkness (0, 3), 0.44 * 2.0 / 3.0);
    EXPECT_DOUBLE_EQ (scanLineDarkness (1, 4), 0.11);

    // Lines of 4 pixels: rows 0, 1 light, rows 2, 3 dark.
    EXPECT_DOUBLE_EQ (scanLineCoverage (0, 4.0), 0.0);
    EXPECT_DOUBLE_EQ (scanLineCoverage (1, 4.0), 0.0);
    // Coverage is the share of a pixel row lying in the lower, dark half of its line. With 3
    // pixels that half starts at 1.5, which cuts row 1 in two.
    EXPECT_DOUBLE_EQ (scanLineCoverage (2, 4.0), 1.0);
    EXPECT_DOUBLE_EQ (scanLineCoverage (3, 4.0), 1.0);
    // Lines of 3 pixels: the middle row is half dark.
    EXPECT_DOUBLE_EQ (scanLineCoverage (1, 3.0), 0.5);
}

TEST (CrtOverlay, KeyAndRollingBand)
{
    EXPECT_EQ (overlayKey (1920, 1200, 1, 3), "1920x1200/1/3");
    // The band starts wholly above the picture: its top is at -0.2 x 600 and its height is 0.12 x
    // 600, so its lower edge is at -48.
    auto start = rollingBand (0.0, 600.0f);
    EXPECT_FLOAT_EQ (start.top, -120.0f);
    EXPECT_FLOAT_EQ (start.height, 72.0f);
    // 1.3 / 0.08 = 16.25 s per crossing.
    EXPECT_NEAR (rollingBand (16.25, 600.0f).top, -120.0f, 1e-3);
    // Half a crossing: 8.125 x 0.08 = 0.65, which puts the top at 0.58 x 600 = 348.
    EXPECT_NEAR (rollingBand (8.125, 600.0f).top, (1.2f * 0.65f - 0.2f) * 600.0f, 1e-3);
}
