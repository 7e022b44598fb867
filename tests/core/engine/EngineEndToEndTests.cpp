// The runner and the processor driving the real engine script, with the stand-in model package
// that listens to the audio: the notes written into a WAV must come back out.
#include <gtest/gtest.h>

#include "core/engine/EngineJob.h"
#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/FakeEngine.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace
{
/** The real script under /usr/bin/python3 with the stand-in package on its path, its temporary
    pieces in a folder of the test, and a support folder that holds MEDIUM weights. */
struct RealEngine
{
    vdtest::TempDir folder { "vd_e2e" };
    juce::File dir = folder.path();
    juce::File support = dir.getChildFile ("support");
    juce::File pieces = dir.getChildFile ("tmp");
    vdtest::ScopedEnv python { "VD_PYTHON", "/usr/bin/python3" };
    vdtest::ScopedEnv script { "VD_ENGINE",
                               vdtest::sourceDir().getChildFile ("core/script/vd_engine.py").getFullPathName().toStdString() };
    vdtest::ScopedEnv path { "PYTHONPATH", vdtest::sourceDir().getChildFile ("tests/standin").getFullPathName().toStdString() };
    vdtest::ScopedEnv noBytecode { "PYTHONDONTWRITEBYTECODE", "1" };
    vdtest::ScopedEnv supportDir { "VD_SUPPORT_DIR", support.getFullPathName().toStdString() };
    vdtest::ScopedEnv hfHome { "HF_HOME", dir.getChildFile ("hf").getFullPathName().toStdString() };
    vdtest::ScopedEnv hubCache { "HF_HUB_CACHE", std::nullopt };
    vdtest::ScopedEnv tmp { "TMPDIR", std::nullopt };
    vdtest::ScopedEnv switches;

    RealEngine()
    {
        pieces.createDirectory();
        tmp.set ("TMPDIR", pieces.getFullPathName());
        support.getChildFile ("models/medium/model.safetensors").create();
        for (auto* name : { "MUSCRIPTOR_FAKE_NOTES", "MUSCRIPTOR_FAKE_LOOP", "MUSCRIPTOR_FAKE_RAISE",
                            "MUSCRIPTOR_FAKE_RAISE_ON", "MUSCRIPTOR_FAKE_DOWNLOAD_ERROR", "MUSCRIPTOR_FAKE_DOWNLOAD_SIZES",
                            "MUSCRIPTOR_FAKE_LOAD_ERROR", "MUSCRIPTOR_FAKE_GRID", "MUSCRIPTOR_FAKE_CHATTER",
                            "MUSCRIPTOR_FAKE_LOG", "MUSCRIPTOR_FAKE_GRID_STEADY" })
            switches.unset (name);
    }

    juce::File score (const juce::String& name, double seconds, const juce::StringArray& events) const
    {
        auto wav = dir.getChildFile (name);
        juce::StringArray args { "/usr/bin/python3",
                                 vdtest::sourceDir().getChildFile ("tests/tools/make_score.py").getFullPathName(),
                                 wav.getFullPathName(), "44100", juce::String (seconds) };
        args.addArray (events);
        EXPECT_TRUE (vdtest::runTool (args).ok);
        return wav;
    }
};

struct Expected
{
    int pitch;
    double start;
};
} // namespace

TEST (EngineEndToEnd, TheNotesOfTheFileComeBackWithGridProgressAndOneGoodEnd)
{
    RealEngine engine;
    ASSERT_TRUE (EngineJob::isInstalled());
    // Longer than one 5-second chunk, so the whole-sample pass reports progress more than once.
    auto wav = engine.score ("score.wav", 7.0, { "tone:60:0.5:1.0", "tone:64:1.5:2.0", "tone:67:6.0:6.5" });

    vdtest::RecordingListener rec;
    EngineJob job (rec);
    job.start (wav, "medium", {}, false);
    ASSERT_TRUE (vdtest::runToEnd (job, rec, 120000)) << rec.events.joinIntoString ("\n");

    EXPECT_EQ (rec.finished, 1);
    EXPECT_EQ (rec.events[rec.events.size() - 1], "finished:ok:");
    EXPECT_EQ (rec.offMessageThread, 0);

    std::vector<vd::Note> notes;
    for (auto& b : rec.batches)
        notes.insert (notes.end(), b.begin(), b.end());

    const Expected expected[] = { { 60, 0.5 }, { 64, 1.5 }, { 67, 6.0 } };
    ASSERT_EQ (notes.size(), std::size (expected)) << rec.events.joinIntoString ("\n");
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].pitch, expected[i].pitch) << i;
        EXPECT_NEAR (notes[i].start, expected[i].start, 0.02) << i;
        EXPECT_GT (notes[i].loud, 0.0f) << i;
    }

    int grids = 0;
    float lastProgress = -1.0f, maxProgress = -1.0f;
    bool rising = true;
    for (auto& e : rec.events)
    {
        if (e.startsWith ("grid:"))
            ++grids;
        if (e.startsWith ("progress:"))
        {
            auto p = e.fromFirstOccurrenceOf (":", false, false).getFloatValue();
            rising = rising && p >= lastProgress;
            lastProgress = p;
            maxProgress = std::max (maxProgress, p);
        }
    }
    EXPECT_EQ (grids, 1);
    EXPECT_TRUE (rising);
    EXPECT_FLOAT_EQ (maxProgress, 1.0f);

    // The script's pieces are gone; only what the test put there stays.
    EXPECT_EQ (engine.pieces.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (EngineEndToEnd, LoadingASampleFindsItsTempoThroughATempoOnlyRun)
{
    RealEngine engine;
    // A click every half second: 120 BPM. The name holds no tempo, so the engine must find it.
    juce::StringArray clicks;
    for (int i = 0; i < 16; ++i)
        clicks.add ("click:" + juce::String (0.25 + 0.5 * i));
    auto wav = engine.score ("groove.wav", 8.5, clicks);

    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (wav, true));
    EXPECT_TRUE (p.detectingTempo);
    EXPECT_EQ (p.status, "DETECTING TEMPO");
    auto tempoCopy = p.tempFile ("tempo");
    EXPECT_TRUE (tempoCopy.existsAsFile());

    ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! p.detectingTempo; }, 120000));
    EXPECT_TRUE (p.grid.found);
    EXPECT_NEAR (p.grid.bpm, 120.0, 1.0);
    EXPECT_EQ (p.bpmFrom, 1);
    EXPECT_EQ (p.status, "SAMPLE LOADED");
    EXPECT_TRUE (p.notes.empty());

    // The 16-bit copy the engine read is the sample itself.
    std::unique_ptr<juce::AudioFormatReader> reader (p.formatManager.createReaderFor (tempoCopy));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ ((int) reader->lengthInSamples, p.sampleLength);
}
