#include <gtest/gtest.h>

#include "core/processor/Parameters.h"
#include "tests/ChromeTestHelpers.h"
#include "tests/TempDir.h"

using vdtest::GestureLog;

namespace
{
juce::AudioProcessorParameter& parameter (vdtest::ChromeScreen& s, const juce::String& id)
{
    return *s.p.apvts.getParameter (id);
}

/** A LARGE model in the engine's model cache under HF_HOME, for the life of the object. */
struct LargeInCache
{
    vdtest::TempDir folder { "vd_hf" };
    bool made =
        folder.child ("hub/models--MuScriptor--muscriptor-large/snapshots/abc/model.safetensors").create().wasOk();
    vdtest::ScopedEnv env { "HF_HOME", folder.path().getFullPathName().toRawUTF8() };
    vdtest::ScopedEnv hubCache { "HF_HUB_CACHE", std::nullopt };
};

/** A loaded sample with one transcribed note, shown. */
void giveResult (vdtest::ChromeScreen& s)
{
    s.loadSample();
    vd::Note n;
    n.pitch = 60;
    n.start = 0.5;
    n.end = 1.0;
    n.inst = "acoustic_piano";
    s.p.notes = { n };
    s.p.version++;
    s.screen.renderNow();
}
} // namespace

TEST (ChromeInput, ModelButtonsChangeTheModelInOneGesture)
{
    vdtest::ChromeScreen s;
    s.setValue (vd::param::model, 0.0f);  // SMALL: shown as MEDIUM
    int largeDialogs = 0;
    s.screen.onLarge = [&] { ++largeDialogs; };
    GestureLog log (parameter (s, vd::param::model));

    s.click (60, 165);  // MED
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "=0.500", "end" }));
    EXPECT_FLOAT_EQ (s.value (vd::param::model), 0.5f);

    // LARGE not on this machine: the dialog opens and the model stays.
    log.events.clear();
    s.screen.renderNow();
    s.click (94, 165);
    EXPECT_EQ (largeDialogs, 1);
    EXPECT_TRUE (log.events.isEmpty());

    LargeInCache large;
    ASSERT_TRUE (large.made);
    s.click (94, 165);
    EXPECT_EQ (largeDialogs, 1);
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "=1.000", "end" }));
    EXPECT_FLOAT_EQ (s.value (vd::param::model), 1.0f);
}

TEST (ChromeInput, KnobsFollowPressAndDragInsideOneGesture)
{
    vdtest::ChromeScreen s;
    GestureLog mix (parameter (s, vd::param::mix)), volume (parameter (s, vd::param::volume));

    s.press (226, 170);  // the middle of MIX's track
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.5f);
    EXPECT_EQ (s.screen.pressed, 6);
    EXPECT_GE (s.screen.dragHit, 0);
    s.drag (237, 190);   // the right end, whatever the height
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 1.0f);
    s.drag (220.5f, 140);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.25f);
    s.drag (100, 100);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.0f);
    s.release (100, 100, true);
    EXPECT_EQ (mix.countOf ("begin"), 1);
    EXPECT_EQ (mix.countOf ("end"), 1);
    EXPECT_EQ (mix.events[0], "begin");
    EXPECT_EQ (mix.events[mix.events.size() - 1], "end");
    EXPECT_EQ (s.screen.dragHit, -1);
    EXPECT_EQ (s.screen.pressed, 0);

    s.press (260, 167);  // VOL, half way up its track
    EXPECT_FLOAT_EQ (s.value (vd::param::volume), 0.5f);
    s.drag (200, 159);
    EXPECT_FLOAT_EQ (s.value (vd::param::volume), 1.0f);
    s.release (200, 159, true);
    EXPECT_EQ (volume.countOf ("begin"), 1);
    EXPECT_EQ (volume.countOf ("end"), 1);
    EXPECT_EQ (mix.countOf ("begin"), 1);
}

TEST (ChromeInput, GestureEndsOnThePressedKnobWhenTheHitListChanges)
{
    vdtest::ChromeScreen s;
    s.loadSample();
    s.screen.renderNow();
    GestureLog mix (parameter (s, vd::param::mix)), volume (parameter (s, vd::param::volume));

    s.press (260, 167);  // VOL, while the scene's hits come before it in the list
    // A job starts: the scene's hits vanish and every later hit moves down the list.
    s.p.transcribing = true;
    s.screen.renderNow();
    s.drag (260, 175);
    EXPECT_FLOAT_EQ (s.value (vd::param::volume), 0.0f);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.5f);
    s.release (260, 175, true);
    EXPECT_EQ (volume.countOf ("begin"), 1);
    EXPECT_EQ (volume.countOf ("end"), 1);
    EXPECT_TRUE (mix.events.isEmpty());

    // A press that never saw its release closes its gesture when the next press comes.
    s.press (226, 170);
    s.press (260, 167);
    s.release (260, 167);
    EXPECT_EQ (mix.countOf ("begin"), 1);
    EXPECT_EQ (mix.countOf ("end"), 1);
    EXPECT_EQ (volume.countOf ("begin"), 2);
    EXPECT_EQ (volume.countOf ("end"), 2);
}

TEST (ChromeInput, ClosingTheScreenDuringAPressEndsItsGesture)
{
    // The window can close (the host hides the editor) between a knob's press and its release.
    vdtest::ScreenSandbox sandbox;
    vdtest::ScopedEnv font ("VD_FONT", "px");
    VardelloProcessor p;
    GestureLog mix (*p.apvts.getParameter (vd::param::mix));
    {
        CrtScreen screen (p);
        screen.setUiInt ("pixels", 2);
        screen.setSize (640, 400);
        screen.renderNow();
        const juce::Point<float> at (226.0f * 2.0f, 170.0f * 2.0f);  // the middle of MIX's track
        screen.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &screen,
                                            &screen, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                            false));
        ASSERT_EQ (mix.countOf ("begin"), 1);
        EXPECT_EQ (mix.countOf ("end"), 0);
    }
    EXPECT_EQ (mix.countOf ("begin"), 1);
    EXPECT_EQ (mix.countOf ("end"), 1);
    EXPECT_EQ (mix.events[mix.events.size() - 1], "end");
}

TEST (ChromeInput, WheelStepsAndDoubleClickResets)
{
    vdtest::ChromeScreen s;
    GestureLog mix (parameter (s, vd::param::mix));
    auto wheel = [&] (float x, float y, float dy, bool reversed = false)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        w.isReversed = reversed;
        s.screen.mouseWheelMove (s.event (x, y), w);
    };
    wheel (226, 170, 0.1f);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.52f);
    wheel (226, 170, 3.0f);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.54f);
    wheel (226, 170, 0.1f, true);
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.52f);
    wheel (226, 170, 0.0f);
    EXPECT_EQ (mix.countOf ("begin"), 3);
    EXPECT_EQ (mix.countOf ("end"), 3);
    // VOL, down one step from -6 dB: 0.02 of its 42 dB is 0.84 dB, kept to its 0.1 dB grid: -6.8 dB.
    wheel (260, 170, -0.1f);
    EXPECT_NEAR (s.value (vd::param::volume), 29.2f / 42.0f, 1e-5);
    wheel (100, 100, 1.0f);   // the scene: nothing
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.52f);

    // Double-clicks bring MIX back to BOTH and VOL to -6 dB.
    s.setValue (vd::param::volume, 1.0f);
    s.screen.mouseDoubleClick (s.event (226, 170, false, 2));
    s.screen.mouseDoubleClick (s.event (260, 170, false, 2));
    EXPECT_FLOAT_EQ (s.value (vd::param::mix), 0.5f);
    EXPECT_NEAR (s.value (vd::param::volume), 30.0f / 42.0f, 1e-5);
    EXPECT_EQ (mix.countOf ("begin"), mix.countOf ("end"));
}

TEST (ChromeInput, ButtonsAndTheirActions)
{
    vdtest::ChromeScreen s;
    s.loadSample();
    s.screen.renderNow();
    juce::StringArray calls;
    s.screen.onLoad = [&] { calls.add ("load"); };
    s.screen.onTempo = [&] { calls.add ("tempo"); };
    s.screen.onEngine = [&] { calls.add ("engine"); };
    s.screen.onSave = [&] { calls.add ("save"); };

    s.click (20, 170);   // LOAD
    s.click (180, 188);  // the tempo on the status line
    s.click (50, 188);   // the engine on the status line
    EXPECT_EQ (calls, juce::StringArray ({ "load", "tempo", "engine" }));

    GestureLog play (parameter (s, vd::param::play));
    s.click (190, 165);
    EXPECT_FLOAT_EQ (s.value (vd::param::play), 1.0f);
    s.click (190, 165);
    EXPECT_FLOAT_EQ (s.value (vd::param::play), 0.0f);
    EXPECT_EQ (play.countOf ("begin"), 2);
    EXPECT_EQ (play.countOf ("end"), 2);

    // The chip of family 3 (DRM) starts at 140 - 2.
    s.click (145, 12);
    EXPECT_FLOAT_EQ (s.value (vd::param::family (3).toRawUTF8()), 1.0f);
    s.click (145, 12);
    EXPECT_FLOAT_EQ (s.value (vd::param::family (3).toRawUTF8()), 0.0f);

    s.click (254, 12);   // HELP
    EXPECT_EQ (s.screen.uiInt ("help", 0), 1);
    EXPECT_EQ (s.screen.toastText, "REST THE MOUSE 1 S ON ANYTHING");
    EXPECT_FALSE (s.screen.toastError);
    s.screen.toastText = {};
    s.click (254, 12);
    EXPECT_EQ (s.screen.uiInt ("help", 0), 0);
    EXPECT_EQ (s.screen.toastText, "");

    s.screen.selectedRow = 4;
    s.click (290, 12);   // SETTINGS
    EXPECT_TRUE (s.screen.settingsOpen);
    EXPECT_EQ (s.screen.selectedRow, -1);
    s.click (290, 12);
    EXPECT_FALSE (s.screen.settingsOpen);

    s.click (200, 60);   // the scene: the egg walks there
    EXPECT_DOUBLE_EQ (s.screen.eggTarget, 168.0);
    EXPECT_EQ (s.screen.reaction, -1);
    int previous = -1;
    for (int i = 0; i < 30; ++i)
    {
        s.click (160, 120);  // the egg, resting at 128
        EXPECT_GE (s.screen.reaction, 0);
        EXPECT_LT (s.screen.reaction, 6);
        EXPECT_NE (s.screen.reaction, previous);
        EXPECT_EQ (s.screen.lastReaction, s.screen.reaction);
        previous = s.screen.reaction;
    }
}

TEST (ChromeInput, DragButtonSavesOrExplainsOnAClickOnly)
{
    vdtest::ChromeScreen s;
    int saves = 0;
    s.screen.onSave = [&] { ++saves; };
    s.click (290, 170);
    EXPECT_EQ (s.screen.toastText, "NOTHING TO DRAG YET");
    EXPECT_TRUE (s.screen.toastError);

    s.screen.toastText = {};
    giveResult (s);
    s.click (290, 170);
    EXPECT_EQ (saves, 1);
    s.press (290, 170);
    s.release (300, 190, true);  // dragged away: no save
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (s.screen.toastText, "");
}

// Click or drag is told by how far the pointer went (more than 5 component pixels is a drag),
// never by the framework's "dragged" flag, which a press held 300 ms or more also raises. Positions
// are logical units, two component pixels each; DRAG sits at (290, 170).
TEST (ChromeInput, ADragPressIsAClickUnlessThePointerWentFarther)
{
    struct Case
    {
        const char* what;
        std::vector<float> dragsTo; // x of the drag events on the way, y stays
        float releaseX;
        bool transcribing;
        bool saves;
    };
    const Case cases[] = {
        { "held still (the framework calls it dragged)", { 290, 290 }, 290, false, true },
        { "wandered 4 pixels", { 291, 292 }, 292, false, true },
        { "wandered 5 pixels", { 292.5f }, 292.5f, false, true },
        { "released 6 pixels away", {}, 293, false, false },
        { "went 10 pixels away and came back, no drag possible", { 295, 290 }, 290, true, false },
    };
    for (const auto& c : cases)
    {
        vdtest::ChromeScreen s;
        int saves = 0;
        s.screen.onSave = [&] { ++saves; };
        giveResult (s);
        s.p.transcribing = c.transcribing;

        s.press (290, 170);
        for (float x : c.dragsTo)
            s.drag (x, 170);
        s.release (c.releaseX, 170, true);
        EXPECT_FALSE (s.screen.dragStarted) << c.what;
        EXPECT_EQ (saves, c.saves ? 1 : 0) << c.what;
    }

    // Without a result a held press still explains itself.
    vdtest::ChromeScreen s;
    s.press (290, 170);
    s.drag (290, 170);
    s.release (290.5f, 170, true);
    EXPECT_EQ (s.screen.toastText, "NOTHING TO DRAG YET");
}

TEST (ChromeInput, HoverFollowsTheMouse)
{
    vdtest::ChromeScreen s;
    s.screen.mouseMove (s.event (20, 170));
    EXPECT_EQ (s.screen.hovered, 1);
    EXPECT_TRUE (s.screen.mouseInside);
    EXPECT_FLOAT_EQ (s.screen.mousePos.x, 20.0f);
    EXPECT_FLOAT_EQ (s.screen.mousePos.y, 170.0f);
    s.screen.mouseMove (s.event (150, 12));
    EXPECT_EQ (s.screen.hovered, 103);
    s.screen.mouseMove (s.event (1, 1));
    EXPECT_EQ (s.screen.hovered, 0);

    // Resting on one area: hoverSince stays once a second has passed.
    s.screen.mouseMove (s.event (20, 170));
    s.screen.hoverSince -= 2.0;
    const double rested = s.screen.hoverSince;
    s.screen.mouseMove (s.event (22, 171));
    EXPECT_DOUBLE_EQ (s.screen.hoverSince, rested);
    s.screen.mouseExit (s.event (22, 171));
    EXPECT_EQ (s.screen.hovered, 0);
    EXPECT_FALSE (s.screen.mouseInside);
}

TEST (ChromeInput, DropTakesTheFirstSampleFile)
{
    vdtest::ChromeScreen s;
    juce::Array<juce::File> given;
    s.screen.onFile = [&] (const juce::File& f) { given.add (f); };
    const juce::StringArray mixed { "/tmp/notes.txt", "/tmp/take.wav", "/tmp/other.flac" };
    const juce::StringArray text { "/tmp/notes.txt", "/tmp/readme.md" };

    EXPECT_TRUE (s.screen.isInterestedInFileDrag (mixed));
    EXPECT_FALSE (s.screen.isInterestedInFileDrag (text));
    s.screen.fileDragEnter (mixed, 10, 10);
    EXPECT_TRUE (s.screen.fileOver);
    s.screen.filesDropped (mixed, 10, 10);
    EXPECT_FALSE (s.screen.fileOver);
    ASSERT_EQ (given.size(), 1);
    EXPECT_EQ (given[0], juce::File ("/tmp/take.wav"));

    s.screen.filesDropped (text, 10, 10);
    EXPECT_EQ (given.size(), 1);
    s.screen.fileDragEnter (mixed, 10, 10);
    s.screen.fileDragExit (mixed);
    EXPECT_FALSE (s.screen.fileOver);
}
