/*
 * Drives the processor through sample loading, grid storage, cancelling and the reports of its two
 * engine listeners, then checks its public fields and the UI child of its state. No engine runs:
 * the tests call the listener methods themselves and set flags such as transcribing and
 * detectingTempo by hand, because these decide which reports are taken. The grid, its origin in
 * bpmFrom and the notes are held twice, in fields and as UI properties, so several tests compare
 * both sides after a step.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/ScopedEnv.h"

#include <cstdlib>
#include <limits>

using vdtest::TempDir;

namespace
{
// The runners report through the processor's private listener base; a test stands in for them.
EngineJob::Listener& transcriptionListener (VardelloProcessor& p) { return (EngineJob::Listener&) p; }

vd::Grid makeGrid (double bpm, double downbeat, int bpb, bool found, bool steady)
{
    return { bpm, downbeat, bpb, found, steady };
}

vd::Note makeNote (int pitch, double start, double end)
{
    vd::Note n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.inst = "acoustic_piano";
    n.loud = 0.5f;
    return n;
}

/** Points the engine's support folder at an empty scratch folder: no engine installed. */
struct NoEngine
{
    // support must come before env, whose initializer reads its path; on the way out env is
    // destroyed first.
    TempDir support;
    vdtest::ScopedEnv env { "VD_SUPPORT_DIR", support.path().getFullPathName() };
};

// Members are built in order, so noEngine before p means the processor is created and destroyed
// while the support folder points at the empty one.
class Document : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (vdtest::makeTone (files.child ("plain.wav"), 8000, 0.25, "440"));
        files.child ("plain.wav").copyFileTo (files.child ("Loop 120 BPM.wav"));
    }
    juce::ValueTree ui() { return p.apvts.state.getOrCreateChildWithName ("UI", nullptr); }

    NoEngine noEngine;
    TempDir files;
    VardelloProcessor p;
};
} // namespace

TEST_F (Document, LoadingResetsTheDocumentButNotTheParameters)
{
    p.notes = { makeNote (60, 0, 1) };
    p.grid = makeGrid (90, 0.5, 3, true, false);
    p.bpmFrom = 3;
    p.askTempo = true;
    p.errorText = "OLD ERROR";
    p.progress = 0.5f;
    p.transcribing = true;
    ui().setProperty ("bpm", 90.0, nullptr);
    ui().setProperty ("downbeat", 0.5, nullptr);
    ui().setProperty ("bpb", 3, nullptr);
    ui().setProperty ("bpmFrom", 3, nullptr);
    ui().setProperty ("notes", "60 0.0000 1.0000 acoustic_piano 0.500;", nullptr);
    p.apvts.getParameter ("quantize")->setValueNotifyingHost (0.5f);
    const int versionBefore = p.version.load();

    // The fields were given other values first, so the checks below cannot pass on what a new
    // processor holds anyway. The true asks for tempo detection, which finds no tempo in this file
    // name.
    ASSERT_TRUE (p.loadSample (files.child ("plain.wav"), true));
    EXPECT_TRUE (p.notes.empty());
    EXPECT_DOUBLE_EQ (p.grid.bpm, 120.0);
    EXPECT_DOUBLE_EQ (p.grid.downbeat, 0.0);
    EXPECT_EQ (p.grid.beatsPerBar, 4);
    EXPECT_FALSE (p.grid.found);
    EXPECT_TRUE (p.grid.steady);
    EXPECT_EQ (p.bpmFrom, 0);
    EXPECT_FALSE (p.askTempo);
    EXPECT_FALSE (p.transcribing);
    EXPECT_FALSE (p.detectingTempo);  // no engine here
    EXPECT_EQ (p.errorText, "");
    EXPECT_EQ (p.status, "SAMPLE LOADED");
    EXPECT_EQ (p.progress, 0.0f);
    EXPECT_GT (p.version.load(), versionBefore);
    EXPECT_EQ (ui()["samplePath"].toString(), files.child ("plain.wav").getFullPathName());
    // The notes property stays as an empty record, while the tempo keys are removed: the default
    // 120 is not saved as if it had been found.
    EXPECT_TRUE (ui().hasProperty ("notes"));
    EXPECT_EQ (ui()["notes"].toString(), "");
    for (auto* key : { "bpm", "downbeat", "bpb", "bpmFrom" })
        EXPECT_FALSE (ui().hasProperty (key)) << key;
    EXPECT_FLOAT_EQ (p.apvts.getParameter ("quantize")->getValue(), 0.5f);
}

TEST_F (Document, TempoInTheFileNameIsTakenWhenDetecting)
{
    ASSERT_TRUE (p.loadSample (files.child ("Loop 120 BPM.wav"), true));
    EXPECT_DOUBLE_EQ (p.grid.bpm, 120.0);
    EXPECT_TRUE (p.grid.found);
    EXPECT_TRUE (p.grid.steady);
    EXPECT_EQ (p.grid.beatsPerBar, 4);
    // bpmFrom tells where the grid came from: 0 for none, 1 for an engine grid, 2 for the file
    // name. At 2, engine grids are refused.
    EXPECT_EQ (p.bpmFrom, 2);
    EXPECT_FALSE (p.detectingTempo);
    EXPECT_EQ ((double) ui()["bpm"], 120.0);
    EXPECT_EQ ((int) ui()["bpmFrom"], 2);
    EXPECT_EQ ((int) ui()["bpb"], 4);

    // A later transcription's grid does not replace a file-name tempo.
    transcriptionListener (p).engineGrid (makeGrid (97, 0.1, 4, true, true));
    EXPECT_DOUBLE_EQ (p.grid.bpm, 120.0);

    // With false the name is not read for a tempo, and the 2 left by the first load is cleared.
    ASSERT_TRUE (p.loadSample (files.child ("Loop 120 BPM.wav"), false));
    EXPECT_EQ (p.bpmFrom, 0);
    EXPECT_FALSE (p.grid.found);
}

TEST_F (Document, StoreGridSavesAFoundGridAndNeverAMadeUpOne)
{
    p.grid = makeGrid (98.5, 0.25, 3, true, false);
    p.bpmFrom = 1;
    p.storeGrid();
    EXPECT_TRUE (ui()["bpm"].isDouble());
    EXPECT_DOUBLE_EQ ((double) ui()["bpm"], 98.5);
    EXPECT_DOUBLE_EQ ((double) ui()["downbeat"], 0.25);
    EXPECT_TRUE (ui()["bpb"].isInt());
    EXPECT_EQ ((int) ui()["bpb"], 3);
    EXPECT_EQ ((int) ui()["bpmFrom"], 1);

    // A default grid is not found, so storing it must remove the three values written above;
    // bpmFrom is still written, as 0.
    p.grid = vd::Grid {};
    p.bpmFrom = 0;
    p.storeGrid();
    for (auto* key : { "bpm", "downbeat", "bpb" })
        EXPECT_FALSE (ui().hasProperty (key)) << key;
    EXPECT_EQ ((int) ui()["bpmFrom"], 0);
}

TEST_F (Document, CancelEndsOnlyARunningTranscription)
{
    p.notes = { makeNote (60, 0, 1) };
    p.status = "LISTENING";
    p.cancelTranscription();
    EXPECT_EQ (p.notes.size(), 1u);
    EXPECT_EQ (p.status, "LISTENING");

    p.transcribing = true;
    const int versionBefore = p.version.load();
    p.cancelTranscription();
    EXPECT_FALSE (p.transcribing);
    EXPECT_TRUE (p.notes.empty());
    EXPECT_EQ (p.status, "CANCELLED");
    EXPECT_EQ (p.errorText, "CANCELLED");
    EXPECT_EQ (p.version.load(), versionBefore + 1);
}

TEST_F (Document, TempFileNamesAFileWithoutMakingIt)
{
    auto f = p.tempFile ("tempo");
    EXPECT_EQ (f.getFileName(), "Vardello_tempo_" + p.instanceId + ".wav");
    EXPECT_EQ (f.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_EQ (p.tempFile ("in").getFileName(), "Vardello_in_" + p.instanceId + ".wav");
    EXPECT_FALSE (f.exists());
}

TEST_F (Document, TranscriptionReportsLandInTheDocument)
{
    auto& l = transcriptionListener (p);
    l.engineStatus ("LISTENING");
    l.engineProgress (0.25f);
    EXPECT_EQ (p.status, "LISTENING");
    EXPECT_EQ (p.progress, 0.25f);

    // Notes count only while a transcription runs.
    l.engineNotes ({ makeNote (60, 0, 1) });
    EXPECT_TRUE (p.notes.empty());
    // From here batches are appended: two notes, then one, make three. No sample is loaded, so
    // ends up to 3 s are kept as they are.
    p.transcribing = true;
    l.engineNotes ({ makeNote (60, 0, 1), makeNote (62, 1, 2) });
    l.engineNotes ({ makeNote (64, 2, 3) });
    ASSERT_EQ (p.notes.size(), 3u);
    EXPECT_EQ (p.notes[2].pitch, 64);

    // A grid fills an open tempo only, and only a found one above 0.
    l.engineGrid (makeGrid (100, 0.1, 4, false, true));
    l.engineGrid (makeGrid (0, 0.1, 4, true, true));
    EXPECT_EQ (p.bpmFrom, 0);
    l.engineGrid (makeGrid (100, 0.1, 3, true, false));
    EXPECT_EQ (p.bpmFrom, 1);
    EXPECT_DOUBLE_EQ (p.grid.bpm, 100.0);
    EXPECT_EQ (p.grid.beatsPerBar, 3);
    EXPECT_FALSE (p.grid.steady);
    EXPECT_DOUBLE_EQ ((double) ui()["bpm"], 100.0);
    // bpmFrom is now 1, and this listener fills a tempo only at 0; the tempo listener would still
    // replace the grid at 1.
    l.engineGrid (makeGrid (140, 0, 4, true, true));
    EXPECT_DOUBLE_EQ (p.grid.bpm, 100.0);

    l.engineFinished (true, "");
    EXPECT_FALSE (p.transcribing);
    EXPECT_EQ (p.progress, 1.0f);
    EXPECT_EQ (p.status, "DONE  3 NOTES");
    // Each record is pitch, start, end, instrument and loudness, with four decimals for times and
    // three for loudness, closed by a semicolon.
    EXPECT_EQ (ui()["notes"].toString(),
               "60 0.0000 1.0000 acoustic_piano 0.500;62 1.0000 2.0000 acoustic_piano 0.500;"
               "64 2.0000 3.0000 acoustic_piano 0.500;");

    // A second end of the same run is ignored.
    l.engineFinished (false, "ENGINE CRASHED");
    EXPECT_EQ (p.status, "DONE  3 NOTES");
}

TEST_F (Document, FailedOrEmptyTranscriptions)
{
    auto& l = transcriptionListener (p);
    p.transcribing = true;
    l.engineNotes ({ makeNote (60, 0, 1) });
    l.engineFinished (false, "MODEL NOT FOUND");
    EXPECT_EQ (p.status, "MODEL NOT FOUND");
    EXPECT_EQ (p.errorText, "MODEL NOT FOUND");
    EXPECT_EQ (p.notes.size(), 1u);  // kept, but not saved
    EXPECT_FALSE (ui().hasProperty ("notes"));

    // Done with no notes and no tempo: an empty record and no made-up tempo.
    p.notes.clear();
    p.transcribing = true;
    l.engineFinished (true, "");
    EXPECT_EQ (p.status, "DONE  0 NOTES");
    // hasProperty separates a run that found nothing, saved as an empty text, from the failed one
    // above, which wrote no notes property.
    EXPECT_TRUE (ui().hasProperty ("notes"));
    EXPECT_EQ (ui()["notes"].toString(), "");
    EXPECT_FALSE (ui().hasProperty ("bpm"));
}

TEST_F (Document, TempoRunnerOnlyGivesTheGridAndItsEnd)
{
    auto& l = p.tempoListener;
    p.status = "SAMPLE LOADED";
    l.engineStatus ("SHOULD NOT SHOW");
    l.engineProgress (0.7f);
    l.engineNotes ({ makeNote (60, 0, 1) });
    EXPECT_EQ (p.status, "SAMPLE LOADED");
    EXPECT_EQ (p.progress, 0.0f);
    EXPECT_TRUE (p.notes.empty());

    struct GridCase
    {
        int from;
        bool taken;
    };
    // The tempo runner may replace an open grid or an earlier engine one, but not a grid marked 2
    // or 3. The grid is reset for each case so that found shows whether this call stored it.
    for (auto c : { GridCase { 0, true }, GridCase { 1, true }, GridCase { 2, false }, GridCase { 3, false } })
    {
        p.bpmFrom = c.from;
        p.grid = vd::Grid {};
        l.engineGrid (makeGrid (111, 0.2, 4, true, true));
        EXPECT_EQ (p.grid.found, c.taken) << c.from;
        EXPECT_EQ (p.bpmFrom, c.taken ? 1 : c.from) << c.from;
    }
    p.bpmFrom = 0;
    p.grid = vd::Grid {};
    l.engineGrid (makeGrid (111, 0.2, 4, false, true));
    l.engineGrid (makeGrid (-5, 0.2, 4, true, true));
    EXPECT_EQ (p.bpmFrom, 0);

    // The end: nothing unless a detection runs.
    const int v0 = p.version.load();
    l.engineFinished (true, "");
    EXPECT_EQ (p.version.load(), v0);
    EXPECT_FALSE (p.askTempo);

    struct EndCase
    {
        int from;
        bool steady;
        const char* status;
        bool ask;
        const char* statusAfter;
    };
    // The question is raised when no tempo was found (0) or the engine's grid is not steady (1,
    // false), but not for 2 even when unsteady. Status goes back to SAMPLE LOADED if it still
    // reads DETECTING TEMPO; LISTENING was set by other work and stays.
    const EndCase ends[] = {
        { 0, true, "DETECTING TEMPO", true, "SAMPLE LOADED" },
        { 1, false, "DETECTING TEMPO", true, "SAMPLE LOADED" },
        { 1, true, "DETECTING TEMPO", false, "SAMPLE LOADED" },
        { 2, false, "LISTENING", false, "LISTENING" },
        { 3, true, "DETECTING TEMPO", false, "SAMPLE LOADED" },
    };
    for (auto& e : ends)
    {
        p.detectingTempo = true;
        p.askTempo = false;
        p.bpmFrom = e.from;
        p.grid.steady = e.steady;
        p.status = e.status;
        const int before = p.version.load();
        // The failed result and its text must not reach status; bpmFrom and steady decide the
        // outcome.
        l.engineFinished (false, "whatever");
        EXPECT_FALSE (p.detectingTempo);
        EXPECT_EQ (p.askTempo, e.ask) << e.from << e.steady;
        EXPECT_EQ (p.status, e.statusAfter);
        EXPECT_EQ (p.version.load(), before + 1);
    }
}

TEST_F (Document, EngineNotesAndGridsOutsideTheSampleOrTempoRangeAreNotTaken)
{
    ASSERT_TRUE (p.loadSample (files.child ("plain.wav"), false));  // 0.25 s
    p.transcribing = true;
    auto& l = transcriptionListener (p);
    // With 0.25 s of sample, a finite end past it is cut, so 0.25004 and 3e6 both become 0.25. A
    // start at or past the sample's end, a negative start or an infinite end drops the whole note,
    // which leaves 60 and 61.
    l.engineNotes ({ makeNote (60, 0.1, 0.25004),  // rounded to 4 decimals past the last frame
                     makeNote (61, 0.2, 3e6), makeNote (62, 0.25, 0.3), makeNote (63, 3e6, 3e6 + 1),
                     makeNote (64, -0.01, 0.1), makeNote (65, 0.0, std::numeric_limits<double>::infinity()) });
    ASSERT_EQ (p.notes.size(), 2u);
    EXPECT_EQ (p.notes[0].pitch, 60);
    EXPECT_DOUBLE_EQ (p.notes[0].end, 0.25);
    EXPECT_EQ (p.notes[1].pitch, 61);
    EXPECT_DOUBLE_EQ (p.notes[1].end, 0.25);

    // Grids the document cannot use count as no tempo found, from either runner.
    const vd::Grid unusable[] = {
        makeGrid (1e300, 0, 4, true, true),  makeGrid (1e-300, 0, 4, true, true),
        makeGrid (std::numeric_limits<double>::infinity(), 0, 4, true, true),
        makeGrid (19.9, 0, 4, true, true),   makeGrid (400.5, 0, 4, true, true),
        makeGrid (120, std::numeric_limits<double>::quiet_NaN(), 4, true, true),
        makeGrid (120, 1e300, 4, true, true), makeGrid (120, 0, 256, true, true),
        makeGrid (120, 0, 2147483647, true, true),
    };
    // Each grid goes through both listeners, and bpmFrom must stay 0 throughout: once it changed,
    // the transcription listener would refuse later grids for coming too late, not for their
    // values.
    for (auto& g : unusable)
    {
        l.engineGrid (g);
        p.tempoListener.engineGrid (g);
        EXPECT_EQ (p.bpmFrom, 0) << g.bpm << " " << g.downbeat << " " << g.beatsPerBar;
        EXPECT_FALSE (p.grid.found);
    }
    p.detectingTempo = true;
    p.tempoListener.engineFinished (true, "");
    EXPECT_TRUE (p.askTempo);

    // These values sit at or near the upper limits, as 400.5 BPM and 256 beats were refused above;
    // a slightly negative downbeat is accepted.
    l.engineGrid (makeGrid (400, -0.5, 255, true, true));
    EXPECT_EQ (p.bpmFrom, 1);
    EXPECT_EQ (p.grid.beatsPerBar, 255);
}
