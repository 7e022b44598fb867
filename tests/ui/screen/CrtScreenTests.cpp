/*
 * Renders CrtScreen frames without a window and reads the outcome from the screen's fields. The
 * screen tests set up a sandbox, then a processor, then the screen, so that destruction runs the
 * other way and the screen goes first. After that they change the processor or the screen's
 * settings and call renderNow(), which is where the screen picks up the change; two changes that
 * must be seen apart need a render between them. The overlay test goes through
 * createComponentSnapshot() instead, because painting builds the overlay. RollRange and
 * WorkerOutcomeMessages call free functions and need no screen.
 */
#include <gtest/gtest.h>

#include "core/ExactCompare.h"
#include "core/processor/PluginProcessor.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TestHelpers.h"
#include "ui/screen/CrtDisplayCopy.h"
#include "ui/screen/CrtScreen.h"
#include "ui/screen/CrtWorkerToasts.h"

namespace
{
vd::Note note (int pitch, double start = 0.5, double end = 1.0)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.inst = "acoustic_piano";
    return n;
}

/** A processor with a 10-second sample loaded, as far as the screen looks at it. */
struct Loaded
{
    // Tests change this processor after the screen is built, and the screen sees it on its next
    // render, so it must outlive the screen.
    VardelloProcessor p;
    Loaded()
    {
        // 441000 / 44100 = 10 seconds. SuccessLearnsTheEngineSpeed counts on that length for its
        // rates.
        p.sampleRate = 44100.0;
        p.sampleLength = 441000;
    }
};

// Compares visible pixels row by row, since a line in memory may be longer than width * 4 bytes.
// Both images must have 4 bytes per pixel. The bounds are checked first because b's rows are read
// with a's width and height.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) da.width * 4) != 0)
            return false;
    return true;
}
} // namespace

TEST (CrtScreen, ForcedDevelopmentOverrides)
{
    vdtest::ScreenSandbox sandbox;
    // Must be set before the screen is constructed: the expectations below run without a single
    // renderNow().
    vdtest::ScopedEnv force ("VD_CRT_FORCE", "D:5,set,help");
    Loaded l;
    CrtScreen screen (l.p);
    EXPECT_EQ (screen.force, "D:5,set,help");
    EXPECT_TRUE (screen.settingsOpen);
    EXPECT_EQ (screen.uiInt ("help", 0), 1);
    EXPECT_EQ (screen.hovered, 4);
    EXPECT_TRUE (screen.mouseInside);
}

// The screen starts an animation when a render finds transcribing newly true, and ends it when a
// later render finds it false. With five scenarios, a uniform pick that ignored the last one would
// pass the 19 comparisons between jobs only about 1.4% of the time (0.8 to the power 19).
TEST (CrtScreen, JobStartPicksANewScenarioEachTime)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    // Zero lies outside 'A' to 'E', so the first job has nothing to clash with.
    char previous = 0;
    for (int job = 0; job < 20; ++job)
    {
        l.p.transcribing = true;
        screen.renderNow();
        EXPECT_GE (screen.scenario, 'A');
        EXPECT_LE (screen.scenario, 'E');
        EXPECT_NE (screen.scenario, previous) << "job " << job;
        EXPECT_EQ (screen.lastScenario, screen.scenario);
        // -1 means that no result has arrived; a successful job later sets a time of 0 or more.
        EXPECT_EQ (screen.resultAt, -1.0);
        EXPECT_EQ (screen.eta, job == 0 ? -1.0 : screen.eta);
        previous = screen.scenario;
        // The job fails: back to no animation, the error shown.
        l.p.transcribing = false;
        // Has to be in place before the render that sees the job end, because that same render
        // chooses the message. With no error text and no notes it would say "NO NOTES FOUND"
        // instead.
        l.p.errorText = "engine crashed";
        screen.renderNow();
        EXPECT_EQ (screen.scenario, 0);
        EXPECT_EQ (screen.toastText, "ENGINE CRASHED");
        EXPECT_TRUE (screen.toastError);
        EXPECT_EQ (screen.eggTarget, 128.0);
        l.p.errorText = {};
    }
}

TEST (CrtScreen, EmptyResultSaysNoNotesFound)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    l.p.transcribing = true;
    screen.renderNow();
    // The job ends with neither an error text nor notes, which is the combination that gives this
    // message.
    l.p.transcribing = false;
    screen.renderNow();
    EXPECT_EQ (screen.scenario, 0);
    EXPECT_EQ (screen.toastText, "NO NOTES FOUND");
}

// The rate is the job's run time divided by the sample's length, kept in the settings under a key
// that depends on the model. The two runs build on each other: the second reads its estimate from
// what the first stored, 2 * 10 = 20 seconds, so their order matters.
TEST (CrtScreen, SuccessLearnsTheEngineSpeed)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    auto& prefs = screen.prefs->settings();
    const auto key = screen.engineKey();
    EXPECT_EQ (key, "engineRate1");  // the default model is MEDIUM

    for (auto [seconds, expected] : { std::pair { 20.0, 2.0 }, std::pair { 40.0, 3.0 } })
    {
        l.p.transcribing = true;
        screen.renderNow();
        // The first run (the table's 2.0) has no rate learnt yet; after it the expected duration is
        // the stored rate times the sample's seconds.
        EXPECT_DOUBLE_EQ (screen.eta, vd::exactlyEqual (expected, 2.0) ? -1.0 : prefs.getDoubleValue (key) * 10.0);
        // Moving the start back saves the waiting. The real time spent between the two renders is
        // added on top, which is why the stored rate is compared with a tolerance: 0.01 in the
        // first rate allows 0.1 seconds.
        screen.jobStart -= seconds;  // the job has run this long
        // The notes must be there before the flag falls. An empty list would count as a result
        // without notes, and the scenario would go back to 0.
        l.p.notes = { note (60) };
        l.p.transcribing = false;
        screen.renderNow();
        EXPECT_GE (screen.resultAt, 0.0);
        EXPECT_NE (screen.scenario, 0);
        // 20 s for a 10 s sample stores 2; then 40 s gives the mean of 2 and 4.
        EXPECT_NEAR (prefs.getDoubleValue (key), expected, 0.01);
    }
}

TEST (CrtScreen, RestoredNotesShowTheEndAtOnceAndGoAway)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    // Set before the screen exists, so its construction already finds a result, with no job to
    // animate.
    l.p.notes = { note (60), note (64) };
    CrtScreen screen (l.p);
    EXPECT_EQ (screen.scenario, 'D');
    EXPECT_TRUE (screen.instantResult);

    // The version is left as it was: the animation follows the notes themselves, while the display
    // copy waits for a new version (see DisplayCopyFollowsTheVersion).
    l.p.notes.clear();
    screen.renderNow();
    EXPECT_EQ (screen.scenario, 0);
    EXPECT_FALSE (screen.instantResult);
    EXPECT_TRUE (screen.hurry);
    EXPECT_EQ (screen.eggTarget, 128.0);
}

TEST (CrtScreen, DisplayCopyFollowsTheVersion)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    EXPECT_TRUE (screen.shaped.empty());
    EXPECT_EQ (screen.rollLo, 47);
    EXPECT_EQ (screen.rollHi, 73);

    // Pitches 40 to 70 span more than an octave, so the range is only padded by one on each side,
    // to 39 and 71.
    l.p.notes = { note (40, 0.5, 1.0), note (70, 1.0, 2.0) };
    screen.renderNow();
    EXPECT_TRUE (screen.shaped.empty()) << "no new version, no new copy";
    // The version is what tells the screen to copy. Code that changes the notes without raising it
    // leaves the old copy on display.
    l.p.version++;
    screen.renderNow();
    ASSERT_EQ (screen.shaped.size(), 2u);
    EXPECT_EQ (screen.rollLo, 39);
    EXPECT_EQ (screen.rollHi, 71);
    EXPECT_EQ (screen.presentFamilies, l.p.detectedFamilies());
}

// The range covers the lowest to the highest pitch, is widened to 12 semitones around the middle
// when narrower, and then gets one more on each side. For 61 and 66 the middle is 127 / 2 = 63, so
// 57..69 becomes 56..70.
TEST (CrtScreen, RollRange)
{
    auto notes = [] (std::initializer_list<int> pitches)
    {
        std::vector<vd::ShapedNote> v;
        for (int p : pitches)
            v.push_back ({ p, 0.0, 1.0, 100, 0, "" });
        return v;
    };
    using R = std::pair<int, int>;
    EXPECT_EQ (vd::crt::rollRange ({}), (R { 47, 73 }));
    EXPECT_EQ (vd::crt::rollRange (notes ({ 60, 64 })), (R { 55, 69 }));   // mid 62, widened to 56..68
    EXPECT_EQ (vd::crt::rollRange (notes ({ 61, 66 })), (R { 56, 70 }));   // mid 63 (rounded down)
    // The pitches are out of order on purpose: the lowest and highest count, not the first and
    // last.
    EXPECT_EQ (vd::crt::rollRange (notes ({ 30, 90, 50 })), (R { 29, 91 }));
    EXPECT_EQ (vd::crt::rollRange (notes ({ 60, 72 })), (R { 59, 73 }));   // an octave is wide enough
}

// The frame measures 320 x 200 times the density: 960 x 600 at 3 and 1280 x 800 at 4. With the
// effect off, the frame must equal the canvas byte for byte.
TEST (CrtScreen, CompositeFollowsStrengthDensityAndEco)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    EXPECT_EQ (screen.frameImage.getWidth(), 960);  // density 3 by default
    EXPECT_EQ (screen.frameImage.getHeight(), 600);
    EXPECT_FALSE (samePixels (screen.frameImage, screen.canvas.image)) << "LIGHT colours the frame";

    screen.setUiInt ("crt", 2);
    screen.renderNow();
    EXPECT_TRUE (samePixels (screen.frameImage, screen.canvas.image)) << "OFF is a plain copy";

    // The effect is switched on again so that the glow is in use when its buffer is checked; it
    // holds three values per pixel and must grow with the density.
    screen.setUiInt ("crt", 0);
    screen.setUiInt ("pixels", 4);
    screen.renderNow();
    EXPECT_EQ (screen.frameImage.getWidth(), 1280);
    EXPECT_EQ (screen.glowPixels.size(), (size_t) 1280 * 800 * 3);

    // Set with the screen already built, so the variable is read again at render time. It wins
    // over both settings, which still ask for density 4 and strength 0.
    vdtest::ScopedEnv eco ("VD_ECO", "1");
    screen.renderNow();
    EXPECT_EQ (screen.canvas.density, 2);
    EXPECT_TRUE (samePixels (screen.frameImage, screen.canvas.image)) << "eco mode has no CRT effect";
}

// The key joins size, strength and density, so a change in one of them calls for a new overlay.
// While a live resize lasts, the old overlay is kept and stretched rather than built anew for each
// size.
TEST (CrtScreen, OverlayIsRebuiltByKeyButNotDuringLiveResize)
{
    vdtest::ScreenSandbox sandbox;
    Loaded l;
    CrtScreen screen (l.p);
    screen.setBounds (0, 0, 960, 600);
    // Painting is what builds the overlay; setBounds() alone would leave the key as it was.
    screen.createComponentSnapshot (screen.getLocalBounds());
    EXPECT_EQ (screen.crtKey, "960x600/1/3");
    EXPECT_EQ (screen.crtOverlay.getWidth(), 960);

    screen.setLiveResize (true);
    screen.setBounds (0, 0, 1200, 750);
    screen.createComponentSnapshot (screen.getLocalBounds());
    EXPECT_EQ (screen.crtOverlay.getWidth(), 960) << "stretched while resizing";
    screen.setLiveResize (false);
    screen.createComponentSnapshot (screen.getLocalBounds());
    EXPECT_EQ (screen.crtKey, "1200x750/1/3");
    EXPECT_EQ (screen.crtOverlay.getWidth(), 1200);

    screen.setUiInt ("crt", 2);
    // Called by hand because the size stays 1200 x 750, and JUCE calls resized() only when the
    // size changes.
    screen.resized();
    screen.createComponentSnapshot (screen.getLocalBounds());
    EXPECT_TRUE (screen.crtKey.isEmpty()) << "OFF builds no overlay";
}

// The two workers number their states differently: 3 is a failure for the installer but success
// for the large download, whose failure is 4. Failure details are put in upper case behind a
// prefix.
TEST (CrtScreen, WorkerOutcomeMessages)
{
    using vd::crt::installerToast;
    using vd::crt::largeDownloadToast;
    EXPECT_FALSE (installerToast (0, "x").has_value());
    EXPECT_FALSE (installerToast (1, "x").has_value());
    auto ready = *installerToast (2, {});
    EXPECT_EQ (ready.text, "ENGINE READY - LOAD A SAMPLE");
    EXPECT_FALSE (ready.error);
    EXPECT_EQ (ready.seconds, 4.0);
    auto failed = *installerToast (3, "pip failed");
    EXPECT_EQ (failed.text, "ENGINE: PIP FAILED");
    EXPECT_TRUE (failed.error);
    EXPECT_EQ (failed.seconds, 5.0);

    EXPECT_FALSE (largeDownloadToast (2, "x").has_value());
    EXPECT_EQ (largeDownloadToast (3, {})->text, "LARGE MODEL READY");
    EXPECT_EQ (largeDownloadToast (3, {})->seconds, 3.0);
    auto large = *largeDownloadToast (4, "digest mismatch");
    EXPECT_EQ (large.text, "LARGE: DIGEST MISMATCH");
    EXPECT_TRUE (large.error);
    EXPECT_EQ (large.seconds, 4.0);
}

// Frames are made from the last one, through changes of strength and density: what the screen holds
// is, pixel for pixel, the whole blend of its canvas with its glow, and the rows it reports for the
// next repaint are all the rows that changed.
TEST (CrtScreen, FramesMadeFromTheLastOneAreWholeFrames)
{
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv page ("VD_CRT_FORCE", "set");  // the settings page, with little moving on it
    Loaded l;
    CrtScreen screen (l.p);
    // The steps change strength alone, density alone, the effect to off, then both settings at
    // once, and at last nothing. The repeated pair checks a frame made from one with equal
    // settings, and leaves strength 1 and density 4 for the loop further down.
    for (auto [crt, pixels] : { std::pair { 1, 3 }, { 0, 3 }, { 0, 2 }, { 2, 2 }, { 1, 4 }, { 1, 4 } })
    {
        SCOPED_TRACE (juce::String ("crt ") + juce::String (crt) + ", density " + juce::String (pixels));
        screen.setUiInt ("crt", crt);
        screen.setUiInt ("pixels", pixels);
        screen.renderNow();
        const int w = screen.canvas.image.getWidth(), h = screen.canvas.image.getHeight();
        // The image is not cleared, so the copy or the blend below has to write all its rows.
        juce::Image expected (juce::Image::ARGB, w, h, false);
        {
            juce::Image::BitmapData src (screen.canvas.image, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData dst (expected, juce::Image::BitmapData::writeOnly);
            // Both branches rebuild the frame from the whole canvas. The blend takes the screen's
            // own renderTime, as its parameters depend on the time of the frame.
            if (crt == 2)
                vd::crt::copyRows (vd::crt::PixelRows::of (src), vd::crt::PixelRows::of (dst));
            else
                vd::crt::FrameBlender (vd::crt::blendParams (crt, screen.renderTime))
                    .run (vd::crt::PixelRows::of (src), screen.glowPixels.data(), vd::crt::PixelRows::of (dst));
        }
        EXPECT_TRUE (samePixels (screen.frameImage, expected));
    }

    // LIGHT, the next frames: every row that changed is reported, and only a few rows are (the
    // page's dial turns), not the whole frame.
    for (int frame = 0; frame < 4; ++frame)
    {
        // A real copy is needed: a juce::Image is a handle to shared pixels, and a plain
        // assignment would change along with the next frame.
        auto before = screen.frameImage.createCopy();
        // Emptied so that only the rows reported by this one render are counted.
        screen.frameChanges.clear();
        screen.renderNow();
        std::vector<bool> told ((size_t) screen.frameImage.getHeight(), false);
        int toldRows = 0;
        // Ranges are half-open: y1 is reported, y2 is not. A row in two ranges would be counted
        // twice, so toldRows can only err on the high side. At density 4 it must stay under 400 of
        // the 800 rows.
        for (auto r : screen.frameChanges)
            for (int y = r.y1; y < r.y2; ++y, ++toldRows)
                told[(size_t) y] = true;
        EXPECT_LT (toldRows, screen.frameImage.getHeight() / 2);
        juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly),
            b (screen.frameImage, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
        {
            const bool changed = std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4) != 0;
            // Works in one direction only: a reported row may be unchanged, but a changed row that
            // was not reported would stay stale on the display.
            EXPECT_TRUE (told[(size_t) y] || ! changed) << "row " << y << " changed untold";
        }
    }

    screen.frameChanges.clear();
    screen.toast ("A MESSAGE", false, 5.0);
    screen.renderNow();
    EXPECT_FALSE (screen.frameChanges.empty()) << "the message box is new";
}
