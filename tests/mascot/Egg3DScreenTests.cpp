#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/screen/CrtScreen.h"

// The screen's side of the 3D egg on a real window: the render pass attaches the renderer, the egg's
// hand-over sends the pose and lays the newest frame onto the canvas.
namespace
{
namespace egg = vd::egg3d;
constexpr juce::uint32 backdrop = 0xff000080;

struct ShownScreen
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv egg3d { "VD_EGG", "3d" };
    VardelloProcessor processor;
    CrtScreen screen { processor };

    ShownScreen()
    {
        screen.setBounds (0, 0, 960, 600);
        screen.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        screen.setVisible (true);
        screen.renderNow(); // showing now: attaches the renderer
    }
    ~ShownScreen() { screen.removeFromDesktop(); }

    /** The frame taken has the size last asked for (the pixel scale is measured by the first paint,
        so the first frames may have been asked for at the initial scale). */
    bool sizeSettled() const
    {
        const bool big = egg::bigPixels (juce::SystemStats::getEnvironmentVariable ("VD_EGG_RES", {}), 0);
        const auto size = egg::requestedSize (egg::renderScale (big, 960, screen.hdScale));
        return screen.frame3dW == size[0] && screen.frame3dH == size[1];
    }

    /** Runs frames of the egg alone until the hand-over drew a frame of the size asked for; check runs
        with the canvas open. */
    bool drawUntilShown (const std::function<void()>& check)
    {
        bool drawn = false;
        vdtest::pumpUntil (
            [&] {
                screen.canvas.beginFrame (3, false, 1.0f);
                screen.canvas.fill (0, 0, 320, 200, backdrop);
                screen.drew3d = false;
                drawn = screen.drawEgg3D (128, 74, {}, 0.5) && sizeSettled();
                if (drawn)
                    check();
                screen.canvas.endFrame();
                return drawn || screen.egg3d.hasFailed();
            },
            60000);
        return drawn;
    }
};

/** Pixels of a device rectangle that are not the backdrop. */
int countChanged (const px::Canvas& canvas, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            n += reinterpret_cast<const juce::uint32*> (canvas.bitmap->getLinePointer (y))[x] != backdrop ? 1 : 0;
    return n;
}

int countEggPixels (const px::Canvas& canvas, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
        {
            const auto c = juce::Colour (canvas.bitmap->getPixelColour (x, y).getARGB());
            n += c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30 ? 1 : 0;
        }
    return n;
}
} // namespace

TEST (Egg3DScreen, FullResolutionFrameIsLaidOnTheCanvasAndMarkedForTheComposite)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display with OpenGL";
    vdtest::ScopedEnv res ("VD_EGG_RES", std::nullopt);
    ShownScreen s;
    auto& screen = s.screen;
    ASSERT_TRUE (screen.want3D());
    ASSERT_TRUE (screen.egg3d.attached());

    const bool drawn = s.drawUntilShown ([&] {
        // The image's rectangle: logical (122, 64), 62 x 76, at density 3.
        EXPECT_TRUE (screen.drew3d);
        EXPECT_EQ (screen.place3dX, 366);
        EXPECT_EQ (screen.place3dY, 192);
        EXPECT_EQ (screen.place3dW, 186);
        EXPECT_EQ (screen.place3dH, 228);
        ASSERT_EQ (screen.mask.size(), (size_t) 186 * 228);
        ASSERT_EQ (screen.maskColours.size(), screen.mask.size());
        EXPECT_EQ (std::count (screen.mask.begin(), screen.mask.end(), 1), 186 * 228);
        // The mask holds the canvas as it stands after the egg was drawn.
        const auto& bits = *screen.canvas.bitmap;
        for (auto [x, y] : { std::pair { 0, 0 }, { 93, 60 }, { 185, 227 } })
            EXPECT_EQ (screen.maskColours[(size_t) (y * 186 + x)],
                       reinterpret_cast<const juce::uint32*> (bits.getLinePointer (192 + y))[366 + x]);
        EXPECT_GT (countEggPixels (screen.canvas, 366, 192, 552, 420), 186 * 228 / 8);
        // Nothing outside the rectangle, and its corners are the transparent background.
        EXPECT_EQ (countChanged (screen.canvas, 0, 0, 960, 192), 0);
        EXPECT_EQ (countChanged (screen.canvas, 0, 420, 960, 600), 0);
        EXPECT_EQ (countChanged (screen.canvas, 0, 192, 366, 420) + countChanged (screen.canvas, 552, 192, 960, 420), 0);
        EXPECT_EQ (countChanged (screen.canvas, 366, 192, 376, 202), 0);
    });
    ASSERT_TRUE (drawn) << "no 3D frame; failed " << screen.egg3d.hasFailed();
    // The frame came at the screen's resolution: width in points x pixel scale / 320 per unit.
    const auto expected = egg::requestedSize (egg::renderScale (false, 960, screen.hdScale));
    EXPECT_EQ (screen.frame3dW, expected[0]);
    EXPECT_EQ (screen.frame3dH, expected[1]);
    EXPECT_EQ (screen.frame3d.size(), (size_t) screen.frame3dW * (size_t) screen.frame3dH * 4);
}

TEST (Egg3DScreen, BigPixelsAndTranslucentDrawingLeaveTheCompositeAlone)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display with OpenGL";
    vdtest::ScopedEnv res ("VD_EGG_RES", "px");
    ShownScreen s;
    auto& screen = s.screen;
    const bool drawn = s.drawUntilShown ([&] {
        EXPECT_FALSE (screen.drew3d);
        EXPECT_GT (countEggPixels (screen.canvas, 366, 192, 552, 420), 186 * 228 / 8);
    });
    ASSERT_TRUE (drawn);
    EXPECT_EQ (screen.frame3dW, 62);
    EXPECT_EQ (screen.frame3dH, 76);

    // Full resolution but drawn at half opacity: on the canvas, not marked for the composite.
    ::unsetenv ("VD_EGG_RES");
    screen.canvas.beginFrame (3, false, 1.0f);
    screen.canvas.opacity = 0.5f;
    screen.drew3d = false;
    EXPECT_TRUE (screen.drawEgg3D (128, 74, {}, 0.5));
    EXPECT_FALSE (screen.drew3d);
    screen.canvas.endFrame();
}

TEST (Egg3DScreen, NoHandOverWhileTheEggIsDrawnIn2D)
{
    vdtest::ScreenSandbox sandbox; // "VD_EGG" = "2d"
    VardelloProcessor processor;
    CrtScreen screen (processor);
    screen.canvas.beginFrame (3, false, 1.0f);
    EXPECT_FALSE (screen.drawEgg3D (128, 74, {}, 0.5));
    EXPECT_FALSE (screen.drew3d);
    screen.canvas.endFrame();
    EXPECT_FALSE (screen.egg3d.attached());
    EXPECT_EQ (screen.frame3dW, 0);
}

namespace
{
/** What the window shows where something was drawn over the 3D egg after it: the painted pixel
    must be the finished frame's (the help box, the message box), not the egg's image. Paints a
    snapshot with the CRT off (the finished frame is then the canvas itself) at one device pixel per
    component pixel. Returns how many egg pixels were covered; counts the covered ones the egg
    still shows through. */
int coveredEggPixels (CrtScreen& screen, int& eggShowsThrough)
{
    eggShowsThrough = 0;
    const auto shot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (screen.frame3dW, screen.place3dW);
    EXPECT_EQ (screen.frame3dH, screen.place3dH);
    if (screen.frame3dW != screen.place3dW || screen.frame3dH != screen.place3dH)
        return 0;
    int covered = 0;
    for (int y = 0; y < screen.place3dH; ++y)
        for (int x = 0; x < screen.place3dW; ++x)
        {
            const int cx = screen.place3dX + x, cy = screen.place3dY + y;
            const auto* egg = screen.frame3d.data() + ((size_t) (screen.frame3dH - 1 - y) * (size_t) screen.frame3dW + (size_t) x) * 4;
            const auto canvasNow = screen.canvas.image.getPixelAt (cx, cy).getARGB();
            if (egg[3] < 128 || canvasNow == screen.maskColours[(size_t) (y * screen.place3dW + x)])
                continue;
            ++covered;
            if (shot.getPixelAt (cx, cy).getARGB() != screen.frameImage.getPixelAt (cx, cy).getARGB())
                ++eggShowsThrough;
        }
    return covered;
}
} // namespace

TEST (Egg3DScreen, TheHelpBoxAndTheMessageBoxStayInFrontOfTheEgg)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display with OpenGL";
    vdtest::ScopedEnv res ("VD_EGG_RES", std::nullopt);
    ShownScreen s;
    auto& screen = s.screen;
    screen.setUiInt ("crt", 2);

    // The settings page's rows sit right of the egg; a row's help box opens to their left, over it.
    screen.setUiInt ("help", 1);
    screen.settingsOpen = true;
    const bool shown = vdtest::pumpUntil (
        [&] {
            screen.mouseInside = true;
            screen.hovered = 206;
            screen.hoverSince = juce::Time::getMillisecondCounterHiRes() / 1000.0 - 2.0;
            screen.renderNow();
            return (screen.drew3d && s.sizeSettled()) || screen.egg3d.hasFailed();
        },
        60000);
    ASSERT_TRUE (shown && screen.drew3d) << "no 3D frame; failed " << screen.egg3d.hasFailed();
    int through = 0;
    EXPECT_GT (coveredEggPixels (screen, through), 1000) << "the help box should lie over the egg";
    EXPECT_EQ (through, 0) << "help box";

    // The message box over the egg: the egg drawn where the box comes, then what the render pass
    // draws on top of everything.
    screen.setUiInt ("help", 0);
    screen.toast ("A MESSAGE OVER THE EGG", false, 60.0);
    const bool drawn = s.drawUntilShown ([] {});
    ASSERT_TRUE (drawn);
    screen.canvas.beginFrame (3, false, 1.0f);
    screen.canvas.fill (0, 0, 320, 200, backdrop);
    screen.drew3d = false;
    ASSERT_TRUE (screen.drawEgg3D (128, 48, {}, 0.5)); // logical (122, 38) to (184, 114); the box is at y 48 to 59
    screen.drawOnTop (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    screen.canvas.endFrame();
    screen.composite (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    ASSERT_TRUE (screen.drew3d);
    EXPECT_GT (coveredEggPixels (screen, through), 500) << "the message box should lie over the egg";
    EXPECT_EQ (through, 0) << "message box";
}
