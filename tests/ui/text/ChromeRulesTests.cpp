/*
 * Checks the rules behind the screen's controls and status line as plain functions, with no window
 * or processor: pointer and wheel input to a value, state to text, colour and hit type, dropped
 * files to an index. The tests are largely tables of input and expected output, so a new case is
 * one more row. The last two come nearer the running program: one fills real worker objects by
 * hand and reads them into a single view, the other counts how often a cached look at the disk is
 * repeated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "setup/EngineSetup.h"
#include "setup/LargeDownload.h"
#include "setup/UpdateCheck.h"
#include "ui/pixel/Palette.h"
#include "ui/screen/CrtWorkerView.h"
#include "ui/text/ChromeRules.h"

using namespace vd::chrome;
using namespace vd::palette;

TEST (ChromeRules, KnobValueFollowsThePointerAlongItsTrack)
{
    struct Case
    {
        // Kind 1 reads x and kind 2 reads y; the other coordinate is ignored, as the rows with 99
        // show. At x 220.5 the value is (220.5 - 215) / 22 = 0.25, and past either end it is held
        // at 0 or 1.
        int kind;
        float x, y, expected;
    };
    // MIX: track from 215, 22 long, left to right. VOL: track 159..175, bottom to top.
    for (const auto& c : { Case { 1, 215, 0, 0.0f }, Case { 1, 226, 0, 0.5f }, Case { 1, 237, 0, 1.0f },
                           Case { 1, 250, 0, 1.0f }, Case { 1, 200, 0, 0.0f }, Case { 1, 220.5f, 99, 0.25f } })
        EXPECT_FLOAT_EQ (knobValue (c.kind, 215, 22, c.x, c.y), c.expected) << c.x;
    // Kind 2 runs backwards, since y grows downwards: 171 gives (175 - 171) / 16 = 0.25.
    for (const auto& c : { Case { 2, 0, 175, 0.0f }, Case { 2, 0, 167, 0.5f }, Case { 2, 0, 159, 1.0f },
                           Case { 2, 0, 150, 1.0f }, Case { 2, 0, 190, 0.0f }, Case { 2, 99, 171, 0.25f } })
        EXPECT_FLOAT_EQ (knobValue (c.kind, 159, 16, c.x, c.y), c.expected) << c.y;
}

TEST (ChromeRules, WheelMovesOneStepPerEventInItsDirection)
{
    auto wheel = [] (float dx, float dy, bool reversed)
    {
        juce::MouseWheelDetails w {};
        w.deltaX = dx;
        w.deltaY = dy;
        w.isReversed = reversed;
        return w;
    };
    // A vertical delta keeps its sign, a horizontal one is negated, and isReversed flips the
    // outcome once more, so 0.3 across with the flag set comes back as 0.3.
    EXPECT_FLOAT_EQ (wheelDirection (wheel (0.0f, 0.25f, false)), 0.25f);
    EXPECT_FLOAT_EQ (wheelDirection (wheel (0.3f, 0.0f, false)), -0.3f);
    EXPECT_FLOAT_EQ (wheelDirection (wheel (0.0f, 0.25f, true)), -0.25f);
    EXPECT_FLOAT_EQ (wheelDirection (wheel (0.3f, 0.0f, true)), 0.3f);

    struct Case
    {
        float value, direction, expected;
    };
    // The size of the direction does not count, just its sign: 0.1 and 5.0 both add 0.02. The
    // result is held in 0..1, so 0.99 gives 1.0 and not 1.01, and a zero direction changes
    // nothing.
    for (const auto& c : { Case { 0.5f, 0.1f, 0.52f }, Case { 0.5f, 5.0f, 0.52f }, Case { 0.5f, -0.01f, 0.48f },
                           Case { 0.99f, 1.0f, 1.0f }, Case { 0.01f, -1.0f, 0.0f }, Case { 0.5f, 0.0f, 0.5f } })
        EXPECT_FLOAT_EQ (wheelStep (c.value, c.direction), c.expected) << c.value << " " << c.direction;
}

TEST (ChromeRules, MixAndTempoTexts)
{
    struct Case
    {
        float mix;
        const char* text;
    };
    // The mix is rounded before the text is chosen: 0.4 becomes 0 and reads BOTH, while -0.6
    // becomes -1 and reads A 1.
    for (const auto& c : { Case { 0.0f, "BOTH" }, Case { 0.4f, "BOTH" }, Case { -30.0f, "A 30" }, Case { -0.6f, "A 1" },
                           Case { 45.0f, "M 45" }, Case { 100.0f, "M 100" }, Case { -100.0f, "A 100" } })
        EXPECT_EQ (mixLabel (c.mix), c.text) << c.mix;

    vd::Grid grid;
    // The found flag decides and not the number: bpm already holds 120 here, yet dashes are shown
    // until found is set.
    EXPECT_EQ (tempoText (grid), "--- BPM");
    grid.found = true;
    EXPECT_EQ (tempoText (grid), "120.0 BPM");
    grid.bpm = 97.46;
    EXPECT_EQ (tempoText (grid), "97.5 BPM");
}

TEST (ChromeRules, TranscribePulseAndFace)
{
    // LAB: face B0 14 14, glow FF 80 80. The far end: 0.72 face + 0.28 glow, each rounded:
    // 0.72 x 176 + 0.28 x 255 = 198.12, 0.72 x 20 + 0.28 x 128 = 50.24.
    EXPECT_EQ (pulseColour (0xffb01414u, 0xffff8080u, 0.0), 0xffb01414u);
    EXPECT_EQ (pulseColour (0xffb01414u, 0xffff8080u, 1.0), 0xffc63232u);
    // Halfway, the glow's share is 0.14: 0.86 x 176 + 0.14 x 255 = 187.06 is bb, and 0.86 x 20 +
    // 0.14 x 128 = 35.12 is 23. Alpha stays ff.
    EXPECT_EQ (pulseColour (0xffb01414u, 0xffff8080u, 0.5), 0xffbb2323u);

    // With the last flag off the pulse rests at 0.15 whatever the middle one says. With both on it
    // gives 0.5 at 1.234, where the moving pulse would be near 0.44.
    EXPECT_DOUBLE_EQ (transcribePulse (1.0, false, false), 0.15);
    EXPECT_DOUBLE_EQ (transcribePulse (1.0, true, false), 0.15);
    EXPECT_DOUBLE_EQ (transcribePulse (1.234, true, true), 0.5);
    // The values fit 0.5 + 0.5 sin (5t): pi / 10 is a quarter turn, the peak, and 3 pi / 10 three
    // quarters, the bottom. acos (-1) supplies pi, and the tolerance takes up the rounding.
    EXPECT_NEAR (transcribePulse (0.0, false, true), 0.5, 1e-6);
    EXPECT_NEAR (transcribePulse (std::acos (-1.0) / 10.0, false, true), 1.0, 1e-6);
    EXPECT_NEAR (transcribePulse (3.0 * std::acos (-1.0) / 10.0, false, true), 0.0, 1e-6);
}

TEST (ChromeRules, SampleNameIsCutFromItsEnd)
{
    // The bitmap font's measure at text scale 1.25.
    auto width = [] (const juce::String& s) { return std::ceil ((4.0f * (float) s.length() - 1.0f) * 1.25f); };
    // Room equal to the text's width still counts as fitting, so 49 leaves the name whole. 28 is
    // one short of "ABCDE." and falls back to "ABCD.", which is 24 wide.
    struct Case
    {
        const char* name;
        float room;
        const char* shown;
    };
    // "ABCDEFGHIJ" is 49 wide. In 30 units, 5 characters and "." take ceil(23 x 1.25) = 29, 6 take 34.
    // In 5 units even "A." (9) does not fit.
    for (const auto& c : { Case { "ABCDEFGHIJ", 60, "ABCDEFGHIJ" }, Case { "ABCDEFGHIJ", 49, "ABCDEFGHIJ" },
                           Case { "ABCDEFGHIJ", 30, "ABCDE." }, Case { "ABCDEFGHIJ", 29, "ABCDE." },
                           Case { "ABCDEFGHIJ", 28, "ABCD." }, Case { "ABCDEFGHIJ", 9, "A." },
                           Case { "ABCDEFGHIJ", 5, "" }, Case { "ABCDEFGHIJ", -40, "" }, Case { "", 10, "" } })
        EXPECT_EQ (fitName (c.name, c.room, width), c.shown) << c.name << " in " << c.room;

    EXPECT_EQ (sampleTitle ("/music/my song.final.wav"), "MY SONG.FINAL");
    EXPECT_EQ (sampleTitle ("/music/Loop"), "LOOP");
    EXPECT_EQ (sampleTitle (""), "");
}

TEST (ChromeRules, StatusSegmentsByState)
{
    struct Expected
    {
        const char* text;
        std::uint32_t colour;
        int type;
    };
    // Compares the segments in order. The size is an ASSERT because it leaves the lambda before
    // got[i] or expected[i] could run past the shorter list; the caller still goes on to its next
    // state.
    auto check = [] (const StatusInputs& in, std::vector<Expected> expected, const char* what)
    {
        auto got = statusSegments (in);
        ASSERT_EQ (got.size(), expected.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].text, expected[i].text) << what << " #" << i;
            EXPECT_EQ (got[i].colour, expected[i].colour) << what << " #" << i;
            EXPECT_EQ (got[i].type, expected[i].type) << what << " #" << i;
        }
    };

    StatusInputs none;
    check (none, { { "MED", P[14], 0 }, { "NO ENGINE: CLICK TO INSTALL", P[18], 14 }, { "--- BPM", P[15], 0 },
                   { "0 NOTES", P[15], 0 }, { "LOOK NATURE", P[15], 0 } }, "nothing");

    StatusInputs failed;
    failed.installerFailed = true;
    failed.sampleLoaded = true;
    failed.look = 12;
    check (failed, { { "MED", P[14], 0 }, { "ENGINE NOT INSTALLED: CLICK", P[18], 14 }, { "--- BPM", P[15], 13 },
                     { "0 NOTES", P[15], 0 }, { "LOOK COZY", P[15], 0 } }, "installer failed");

    StatusInputs busy;
    busy.large = true;
    busy.largeRunning = true;
    busy.largeFraction = 0.426;
    busy.installerRunning = true;
    // The running installer takes the engine segment even though engineReady is set as well. The
    // fraction 0.426 shows as 43%, and a look of -3 falls back to NATURE.
    busy.installerProgress = 0.5;
    busy.engineReady = true;
    busy.look = -3;
    check (busy, { { "LRG", P[14], 0 }, { "LRG 43%", P[17], 3 }, { "INSTALLING ENGINE 50%", P[17], 14 },
                   { "--- BPM", P[15], 0 }, { "0 NOTES", P[15], 0 }, { "LOOK NATURE", P[15], 0 } }, "downloads");

    // The copy keeps largeRunning and its fraction, so this shows that checking wins over the
    // percentage.
    StatusInputs checking = busy;
    checking.largeChecking = true;
    checking.installerRunning = false;
    checking.title = "READY";
    checking.sampleLoaded = true;
    checking.grid.found = true;
    checking.grid.bpm = 128.0;
    checking.noteCount = 37;
    checking.look = 5;
    check (checking, { { "LRG", P[14], 0 }, { "LRG CHECK", P[17], 3 }, { "READY", P[13], 14 }, { "128.0 BPM", P[15], 13 },
                       { "37 NOTES", P[15], 0 }, { "LOOK 3D", P[15], 0 } }, "ready");

    StatusInputs working;
    working.engineReady = true;
    working.transcribing = true;
    working.title = "TRANSCRIBING";
    working.sampleLoaded = true;
    check (working, { { "MED", P[14], 0 }, { "TRANSCRIBING", P[17], 0 }, { "--- BPM", P[15], 13 }, { "0 NOTES", P[15], 0 },
                      { "LOOK NATURE", P[15], 0 } }, "transcribing");
}

TEST (ChromeRules, DroppedFilesAndCursors)
{
    struct Case
    {
        juce::StringArray files;
        int first;
    };
    // The answer is an index into the list, or -1 for none. Case is ignored, and the text after
    // the last dot must match whole: neither song.flac.txt nor take.wave passes.
    for (const auto& c : { Case { { "/a/notes.txt", "/a/b.WAV" }, 1 }, Case { { "/a/x.txt", "/a/y.doc" }, -1 },
                           Case { { "/a/1.mp3", "/a/2.wav" }, 0 }, Case { {}, -1 },
                           Case { { "/a/song.flac.txt", "/a/take.wave" }, -1 } })
        EXPECT_EQ (firstSampleFile (c.files), c.first) << c.files.joinIntoString (",");
    for (auto ext : { "wav", "aif", "aiff", "flac", "mp3", "ogg", "m4a" })
        EXPECT_EQ (firstSampleFile ({ "/a/readme.md", juce::String ("/a/take.") + ext }), 1) << ext;

    using C = juce::MouseCursor;
    struct CursorCase
    {
        int type;
        bool notes;
        C::StandardCursorType cursor;
    };
    // Types 0, 10 and 16 keep the arrow even with notes. Type 8 gets the dragging hand once there
    // are notes to drag, while type 12 has it without the flag.
    for (const auto& c : { CursorCase { 0, true, C::NormalCursor }, CursorCase { 10, true, C::NormalCursor },
                           CursorCase { 16, true, C::NormalCursor }, CursorCase { 12, false, C::DraggingHandCursor },
                           CursorCase { 8, true, C::DraggingHandCursor }, CursorCase { 8, false, C::PointingHandCursor },
                           CursorCase { 1, false, C::PointingHandCursor }, CursorCase { 103, false, C::PointingHandCursor },
                           CursorCase { 11, true, C::PointingHandCursor } })
        EXPECT_EQ (cursorFor (c.type, c.notes), c.cursor) << c.type;
}

TEST (ChromeRules, WorkerViewReadsStatesAndByteShare)
{
    vd::EngineSetup installer;
    vd::LargeDownload large;
    vd::UpdateCheck update;
    struct Case
    {
        juce::int64 done, total;
        double fraction;
    };
    // A total of 0 gives 0 rather than a division by zero, and more bytes than expected are held
    // at 1.0.
    for (const auto& c : { Case { 0, 0, 0.0 }, Case { 5, 0, 0.0 }, Case { 250, 1000, 0.25 }, Case { 2000, 1000, 1.0 } })
    {
        large.bytesDone = c.done;
        large.bytesTotal = c.total;
        EXPECT_DOUBLE_EQ (vd::crt::readWorkers (installer, large, update, false).largeFraction, c.fraction) << c.done << "/" << c.total;
    }
    large.state = vd::LargeDownload::verifying;
    installer.state = 3;
    installer.progress = 0.4;
    const auto v = vd::crt::readWorkers (installer, large, update, true);
    EXPECT_TRUE (v.engineReady);
    EXPECT_TRUE (v.largeChecking);
    EXPECT_FALSE (v.largeRunning);
    EXPECT_FALSE (v.installerRunning);
    EXPECT_EQ (v.installerState, 3);
    EXPECT_DOUBLE_EQ (v.installerProgress, 0.4);
}

TEST (ChromeRules, FilesCheckLooksAtMostOncePerPeriod)
{
    vd::crt::FilesCheck check (1.0);
    int looks = 0;
    bool onDisk = false;
    auto look = [&] { ++looks; return onDisk; };
    struct Step
    {
        double now;
        bool onDisk;
        bool answer;
        int looks;
    };
    // The first ask looks; within the period the kept answer stands even when the files changed;
    // a full period later, or with the clock gone back, it looks again.
    for (const auto& step : { Step { 10.0, false, false, 1 }, Step { 10.5, true, false, 1 }, Step { 10.999, true, false, 1 },
                              Step { 11.0, true, true, 2 }, Step { 11.2, false, true, 2 }, Step { 5.0, false, false, 3 } })
    {
        // The look lambda captures onDisk by reference, so this changes the disk's answer under
        // the kept one; the count then tells whether the disk was asked.
        onDisk = step.onDisk;
        EXPECT_EQ (check.get (step.now, look), step.answer) << step.now;
        EXPECT_EQ (looks, step.looks) << step.now;
    }
}
