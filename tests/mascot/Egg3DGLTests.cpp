#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "mascot/Egg3D.h"
#include "mascot/Egg3DShader.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "tests/PngFiles.h"

// The renderer on a real GL context: a window on the (virtual) display hosts the 2 x 2 child, the
// message loop runs until a frame is published, and the read-back image is checked where the model
// puts the egg's parts. Image positions below come from the camera: a point (x, y) at depth z of the
// egg lands at uv = (x, y) x 2.4 / (4.6 - z), pixel = res / 2 + (uv - (0, 0.02)) / 2.12 x res.y.
namespace
{
namespace egg = vd::egg3d;

struct Image
{
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba; // rows bottom-up

    const std::uint8_t* at (int x, int yFromBottom) const { return rgba.data() + ((size_t) yFromBottom * (size_t) w + (size_t) x) * 4; }
    /** The pixel where the egg-space point (x, y) at depth z projects (camera facing the egg). */
    const std::uint8_t* project (double x, double y, double z) const
    {
        const double k = 2.4 / (4.6 - z);
        const int px = (int) (w * 0.5 + x * k / 2.12 * h);
        const int py = (int) (h * 0.5 + (y * k - 0.02) / 2.12 * h);
        return at (px, py);
    }
};

struct Host
{
    juce::Component window;
    Host()
    {
        window.setOpaque (true);
        window.setBounds (40, 40, 240, 160);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }
    ~Host() { window.removeFromDesktop(); }
};

/** The pose with the time-dependent sway and nod at zero (t = 0 gives sin 0 for both). */
egg::PoseBlock still (egg::Pose pose = {}) { return egg::poseBlock (pose, 0.0); }

bool render (Egg3D& renderer, const egg::PoseBlock& pose, int w, int h, Image& out, int& number)
{
    renderer.setPose (pose, w, h);
    const bool got = vdtest::pumpUntil ([&] { return renderer.hasFailed() || renderer.takeFrame (number, out.w, out.h, out.rgba); },
                                        60000);
    return got && ! renderer.hasFailed();
}

bool isSkin (const std::uint8_t* p) { return p[3] == 255 && p[1] > p[0] + 30 && p[1] > p[2] + 30; }
bool isShell (const std::uint8_t* p) { return p[3] == 255 && p[0] > 120 && p[1] > 110 && p[2] > 70 && p[0] >= p[2]; }
bool isBackground (const std::uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0; }

void savePng (const Image& im, const juce::String& name)
{
    juce::Image out (juce::Image::ARGB, im.w, im.h, true);
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x)
        {
            const auto* p = im.at (x, im.h - 1 - y);
            out.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    EXPECT_TRUE (vdtest::writePng (out, vdtest::artefactFile ("egg3d-" + name + ".png"))) << name;
}

class Egg3DGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! vdtest::haveDisplay())
            GTEST_SKIP() << "needs a display with OpenGL";
    }
};
} // namespace

TEST_F (Egg3DGL, RendersTheEggWhereTheModelPutsItAndTransparencyAround)
{
    Host host;
    Egg3D renderer;
    renderer.attach (host.window);
    ASSERT_TRUE (renderer.attached());

    Image im;
    int number = -1;
    ASSERT_TRUE (render (renderer, still(), 186, 228, im, number)) << "no frame (shader failed: " << renderer.hasFailed() << ")";
    savePng (im, "rest");
    ASSERT_EQ (im.w, 186);
    ASSERT_EQ (im.h, 228);
    ASSERT_EQ (im.rgba.size(), (size_t) 186 * 228 * 4);
    EXPECT_GT (number, 0);

    // Forehead between the eyes and below the cap's edge; the cheek's side; the shell's front.
    EXPECT_TRUE (isSkin (im.project (0.0, 0.8, 0.55))) << "forehead";
    EXPECT_TRUE (isSkin (im.project (-0.75, 0.3, 0.5))) << "left of the face";
    EXPECT_TRUE (isShell (im.project (0.0, -0.9, 0.6))) << "shell";
    // Corners and the sides at mid height lie outside the egg.
    for (auto [x, y] : { std::pair { 0, 0 }, { 185, 0 }, { 0, 227 }, { 185, 227 }, { 2, 114 }, { 183, 114 } })
        EXPECT_TRUE (isBackground (im.at (x, y))) << x << "," << y;

    renderer.detach();
}

TEST_F (Egg3DGL, AChangedPoseRendersANewFrameAndAnUnchangedOneNone)
{
    Host host;
    Egg3D renderer;
    renderer.attach (host.window);

    Image closed, open;
    int number = -1;
    ASSERT_TRUE (render (renderer, still(), 124, 152, closed, number));
    const int first = number;

    // The same pose again: nothing new is published.
    renderer.setPose (still(), 124, 152);
    Image again;
    EXPECT_FALSE (vdtest::pumpUntil ([&] { return renderer.takeFrame (number, again.w, again.h, again.rgba); }, 400));
    EXPECT_EQ (number, first);

    egg::Pose wide;
    wide.open = 3;
    ASSERT_TRUE (render (renderer, still (wide), 124, 152, open, number));
    EXPECT_GT (number, first);
    savePng (open, "open");
    ASSERT_EQ (open.rgba.size(), closed.rgba.size());
    // The mouth's inside at its centre is dark once open; skin or lips before.
    const auto* mouth = open.project (0.0, 0.06 - 0.04, 0.8);
    EXPECT_EQ (mouth[3], 255);
    EXPECT_LT ((int) mouth[0] + mouth[1] + mouth[2], 120);
    EXPECT_NE (open.rgba, closed.rgba);
}

TEST_F (Egg3DGL, PosesForTheRecordAndTheRenderedSizeFollowsTheRequest)
{
    Host host;
    Egg3D renderer;
    renderer.attach (host.window);
    int number = -1;

    struct Shot
    {
        const char* name;
        egg::Pose pose;
        int w, h;
    };
    egg::Pose happy;
    happy.mood = 1;
    happy.cheek = 1;
    happy.open = 2;
    egg::Pose look;
    look.look = 1;
    look.big = 1;
    egg::Pose squat;
    squat.squat = 3;
    squat.walk = 1;
    egg::Pose hold;
    hold.hold = 40;
    hold.open = 1;
    egg::Pose pixels;
    const Shot shots[] = { { "happy", happy, 186, 228 }, { "look-right-big", look, 186, 228 },
                           { "squat-walk", squat, 186, 228 }, { "hold-wave", hold, 186, 228 },
                           { "bigpixels", pixels, 62, 76 } };
    Image previous;
    for (const auto& s : shots)
    {
        Image im;
        ASSERT_TRUE (render (renderer, egg::poseBlock (s.pose, 0.3), s.w, s.h, im, number)) << s.name;
        EXPECT_EQ (im.w, s.w) << s.name;
        EXPECT_EQ (im.h, s.h) << s.name;
        EXPECT_NE (im.rgba, previous.rgba) << s.name;
        savePng (im, s.name);
        previous = im;
    }
}

TEST_F (Egg3DGL, TooSmallARequestRendersNothing)
{
    Host host;
    Egg3D renderer;
    renderer.attach (host.window);
    int number = -1;
    Image im;
    renderer.setPose (still(), 3, 40);
    EXPECT_FALSE (vdtest::pumpUntil ([&] { return renderer.takeFrame (number, im.w, im.h, im.rgba); }, 500));
    EXPECT_FALSE (renderer.hasFailed());
    ASSERT_TRUE (render (renderer, still(), 8, 8, im, number));
    EXPECT_EQ (im.w, 8);
}

TEST_F (Egg3DGL, ADetachHidesTheOldFrameUntilANewOneIsPublished)
{
    Host host;
    Egg3D renderer;
    renderer.attach (host.window);
    Image im;
    int number = -1;
    ASSERT_TRUE (render (renderer, still(), 62, 76, im, number));
    renderer.detach();
    int other = -1;
    EXPECT_FALSE (renderer.takeFrame (other, im.w, im.h, im.rgba));

    renderer.attach (host.window);
    egg::Pose look;
    look.look = -1;
    ASSERT_TRUE (render (renderer, still (look), 62, 76, im, other));
    EXPECT_GT (other, number);
}

// GL objects belong to their context: every one made is freed while that context is current, in
// the closing callback, and none is left for the destructor on the message thread.
TEST_F (Egg3DGL, RepeatedCreateAndDestroyFreesEveryGlObjectWithItsContextCurrent)
{
    Host host;
    auto& tally = Egg3D::glTally();
    const int made0 = tally.made, freed0 = tally.freed, abandoned0 = tally.abandoned;

    for (int round = 0; round < 6; ++round)
    {
        auto renderer = std::make_unique<Egg3D>();
        renderer->attach (host.window);
        Image im;
        int number = -1;
        ASSERT_TRUE (render (*renderer, still(), 40 + round * 8, 50 + round * 8, im, number)) << round;
        if (round % 2 == 1)
            renderer->detach(); // detached first, then destroyed
        // A size change remakes the frame buffer before the end.
        if (round == 4)
        {
            ASSERT_TRUE (render (*renderer, still(), 90, 110, im, number));
        }
        renderer.reset();
        EXPECT_EQ (tally.made - made0, tally.freed - freed0) << "round " << round;
    }
    EXPECT_GE (tally.made - made0, 6 * 3); // program, vertex buffer, frame buffer each round
    EXPECT_EQ (tally.abandoned.load(), abandoned0);

    // Destroyed while its context was never created (never attached): nothing to free, no GL call.
    {
        Egg3D idle;
    }
    EXPECT_EQ (tally.made - made0, tally.freed - freed0);
    EXPECT_EQ (tally.abandoned.load(), abandoned0);
}

TEST_F (Egg3DGL, AShaderThatDoesNotBuildRaisesTheFailedFlagAndPublishesNothing)
{
    Host host;
    auto& tally = Egg3D::glTally();
    const int made0 = tally.made, freed0 = tally.freed;
    {
        Egg3D renderer ("void main() { this is not a shader; }");
        renderer.attach (host.window);
        renderer.setPose (still(), 62, 76);
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return renderer.hasFailed(); }, 20000));
        Image im;
        int number = -1;
        renderer.setPose (egg::poseBlock ({}, 1.0), 62, 76);
        EXPECT_FALSE (vdtest::pumpUntil ([&] { return renderer.takeFrame (number, im.w, im.h, im.rgba); }, 300));
        EXPECT_TRUE (renderer.hasFailed());
    }
    EXPECT_EQ (tally.made - made0, tally.freed - freed0);
}

namespace
{
/** Builds the egg's shaders on a context in two dialects: the text as written (GLSL 1.10, what a
    legacy context such as macOS's default one compiles) and with a "#version 150" line the way the
    framework translates it for a 3.2+ context. */
struct DialectProbe : juce::OpenGLRenderer
{
    juce::OpenGLContext context;
    std::atomic<int> done { 0 };
    bool legacyOk = false, coreOk = false;
    juce::String log, version;

    void newOpenGLContextCreated() override
    {
        version = juce::String (juce::OpenGLShaderProgram::getLanguageVersion());
        const auto build = [&] (const juce::String& vs, const juce::String& fs) {
            juce::OpenGLShaderProgram p (context);
            const bool ok = p.addVertexShader (vs) && p.addFragmentShader (fs) && p.link();
            log << p.getLastError();
            return ok;
        };
        legacyOk = build (egg::vertexShaderSource(), egg::fragmentShaderSource());
        coreOk = build (juce::String ("#version 150\n") + juce::String (egg::vertexShaderSource()).replace ("attribute", "in"),
                        juce::String ("#version 150\nout vec4 fragColor;\n")
                            + juce::String (egg::fragmentShaderSource()).replace ("gl_FragColor", "fragColor"));
        done = 1;
    }
    void renderOpenGL() override {}
    void openGLContextClosing() override {}
};
} // namespace

TEST_F (Egg3DGL, TheShaderBuildsAsGlsl110AndAsGlsl150)
{
    Host host;
    juce::Component child;
    host.window.addAndMakeVisible (child);
    child.setBounds (0, 0, 2, 2);
    DialectProbe probe;
    probe.context.setRenderer (&probe);
    probe.context.setComponentPaintingEnabled (false);
    probe.context.attachTo (child);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return probe.done.load() == 1; }, 20000));
    probe.context.detach();
    RecordProperty ("glsl", probe.version.toStdString());
    EXPECT_TRUE (probe.legacyOk) << probe.log;
    EXPECT_TRUE (probe.coreOk) << probe.log;
}
