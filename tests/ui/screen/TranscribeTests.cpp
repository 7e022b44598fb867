#include <gtest/gtest.h>

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "tests/ChromeTestHelpers.h"
#include "tests/FakeEngine.h"
#include "tests/JucePrinters.h"
#include "tests/ScopedEnv.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"
#include "ui/screen/CrtScreen.h"
#include "ui/text/TranscribeRules.h"

using vdtest::ScopedEnv;

namespace
{
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

/** A screen over a processor with its own temporary folder (TMPDIR), no engine and no models
    until the test provides them, and counters for the editor's callbacks. */
struct TranscribeScreen
{
    vdtest::ScreenSandbox sandbox;
    vdtest::TempDir tmpFolder { "vd_transcribe" };
    juce::File tmp = tmpFolder.path();
    ScopedEnv tmpdir { "TMPDIR", tmp.getFullPathName() };
    ScopedEnv temp { "TEMP", std::nullopt };
    ScopedEnv tmpVar { "TMP", std::nullopt };
    ScopedEnv python { "VD_PYTHON", std::nullopt };
    ScopedEnv engine { "VD_ENGINE", std::nullopt };
    ScopedEnv hf { "HF_HOME", sandbox.folder.path().getChildFile ("hf").getFullPathName() };
    VardelloProcessor p;
    CrtScreen screen { p };
    int loads = 0, engineDialogs = 0;

    TranscribeScreen()
    {
        screen.onLoad = [this] { ++loads; };
        screen.onEngine = [this] { ++engineDialogs; };
    }

    ~TranscribeScreen()
    {
        p.job.stop();
        tmp.deleteRecursively();
    }

    /** Two seconds of constant levels, left 0.25 and right -0.5 (exact in 16 bits). */
    void giveSample()
    {
        const int n = 88200;
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, n);
        juce::FloatVectorOperations::fill (buffer->getWritePointer (0), 0.25f, n);
        juce::FloatVectorOperations::fill (buffer->getWritePointer (1), -0.5f, n);
        p.sampleBuffer = buffer;
        p.sampleRate = 44100.0;
        p.sampleLength = n;
        p.samplePath = "/music/Loop.wav";
    }

    void giveOldResult()
    {
        p.notes = { vd::Note { 60, 0.0, 0.5, "acoustic_piano", 0.5f } };
        p.apvts.state.getOrCreateChildWithName ("UI", nullptr).setProperty ("notes", "60,0,0.5", nullptr);
        p.errorText = "OLD";
    }

    /** Files where the engine's interpreter and script are looked for: enough for "installed". */
    void pretendInstalled()
    {
        auto support = sandbox.support;
        support.getChildFile ("venv/bin").createDirectory();
        support.getChildFile ("venv/bin/python").replaceWithText ("#!/bin/sh\n");
        support.getChildFile ("vd_engine.py").replaceWithText ("");
    }

    void installModels()
    {
        auto weights = sandbox.support.getChildFile ("models/medium/model.safetensors");
        weights.getParentDirectory().createDirectory();
        weights.replaceWithText ("weights");
    }

    void setPlaying() { p.apvts.getParameter (vd::param::play)->setValueNotifyingHost (1.0f); }
    float playValue() { return p.apvts.getParameter (vd::param::play)->getValue(); }
    void chooseModel (int index)
    {
        auto* m = p.apvts.getParameter (vd::param::model);
        m->setValueNotifyingHost (m->convertTo0to1 ((float) index));
    }
};
} // namespace

TEST (TranscribeRules, ModelNamesErrorsAndToasts)
{
    EXPECT_EQ (vd::transcribe::requestModel (0), "medium");
    EXPECT_EQ (vd::transcribe::requestModel (1), "medium");
    EXPECT_EQ (vd::transcribe::requestModel (2), "large");

    EXPECT_EQ (vd::transcribe::engineRefusal (false, false), vd::transcribe::notInstalledText);
    EXPECT_EQ (vd::transcribe::engineRefusal (false, true), vd::transcribe::notInstalledText);
    EXPECT_EQ (vd::transcribe::engineRefusal (true, false), vd::transcribe::modelsMissingText);
    EXPECT_EQ (vd::transcribe::engineRefusal (true, true), "");

    EXPECT_EQ (vd::transcribe::refusalToast ("ENGINE NOT INSTALLED: CLICK THE RED TEXT IN THE STATUS LINE"),
               "ENGINE NOT INSTALLED");
    EXPECT_EQ (vd::transcribe::refusalToast ("MODELS MISSING: CLICK THE RED TEXT IN THE STATUS LINE"), "MODELS MISSING");
    EXPECT_EQ (vd::transcribe::refusalToast ("CANNOT WRITE TEMP FILE"), "CANNOT WRITE TEMP FILE");
    EXPECT_EQ (vd::transcribe::refusalToast ("lower: case"), "LOWER");
}

TEST (Transcribe, WithoutASampleOnlyTheChooserOpens)
{
    TranscribeScreen t;
    t.screen.transcribeClicked();
    EXPECT_EQ (t.loads, 1);
    EXPECT_EQ (t.engineDialogs, 0);
    EXPECT_TRUE (t.screen.toastText.isEmpty());
    EXPECT_FALSE (t.p.transcribing);

    // No chooser set: nothing at all, not even a toast.
    t.screen.onLoad = nullptr;
    t.screen.transcribeClicked();
    EXPECT_TRUE (t.screen.toastText.isEmpty());
    EXPECT_TRUE (t.p.errorText.isEmpty());
}

TEST (Transcribe, AMissingEngineOrModelIsRefusedWithToastAndEngineDialog)
{
    struct Case
    {
        bool installed, models;
        const char* error;
        const char* toast;
    };
    for (const auto& c : { Case { false, false, vd::transcribe::notInstalledText, "ENGINE NOT INSTALLED" },
                           Case { false, true, vd::transcribe::notInstalledText, "ENGINE NOT INSTALLED" },
                           Case { true, false, vd::transcribe::modelsMissingText, "MODELS MISSING" } })
    {
        TranscribeScreen t;
        if (c.installed)
            t.pretendInstalled();
        if (c.models)
            t.installModels();
        t.giveSample();
        t.giveOldResult();
        t.setPlaying();

        const double before = nowSeconds();
        t.screen.transcribeClicked();
        const double after = nowSeconds();

        EXPECT_EQ (t.p.errorText, juce::String (c.error));
        EXPECT_EQ (t.screen.toastText, juce::String (c.toast));
        EXPECT_TRUE (t.screen.toastError);
        EXPECT_GE (t.screen.toastUntil, before + 2.5);
        EXPECT_LE (t.screen.toastUntil, after + 2.5);
        EXPECT_EQ (t.engineDialogs, 1);
        // Nothing else moved: no job, the old notes and the preview stay, no copy written.
        EXPECT_FALSE (t.p.transcribing);
        EXPECT_EQ (t.p.notes.size(), 1u);
        EXPECT_GT (t.playValue(), 0.5f);
        EXPECT_FALSE (t.p.tempFile ("in").exists());
    }
}

TEST (Transcribe, AnUnwritableCopyIsRefusedAfterThePreviewStopped)
{
    TranscribeScreen t;
    t.pretendInstalled();
    t.installModels();
    t.giveSample();
    t.giveOldResult();
    t.setPlaying();
    // A folder with something in it where the copy must go: it can be neither removed nor opened.
    auto in = t.p.tempFile ("in");
    ASSERT_TRUE (in.getChildFile ("keep").createDirectory());

    vdtest::GestureLog play (*t.p.apvts.getParameter (vd::param::play));
    t.screen.transcribeClicked();

    EXPECT_EQ (t.p.errorText, "CANNOT WRITE TEMP FILE");
    EXPECT_EQ (t.screen.toastText, "CANNOT WRITE TEMP FILE");
    EXPECT_TRUE (t.screen.toastError);
    EXPECT_EQ (t.engineDialogs, 0);  // the engine is fine
    EXPECT_FALSE (t.p.transcribing);
    EXPECT_EQ (t.p.jobFile, in);
    EXPECT_EQ (t.p.notes.size(), 1u);
    // The preview was switched off in one whole gesture before the write was tried.
    EXPECT_EQ (play.events, (juce::StringArray { "begin", "=0.000", "end" }));
    EXPECT_LT (t.playValue(), 0.5f);
}

TEST (Transcribe, StartsTheEngineOnACheckedCopyAndASecondClickCancels)
{
    TranscribeScreen t;
    t.installModels();
    vdtest::FakeEngine engine ("exec sleep 30");
    t.giveSample();
    t.giveOldResult();
    t.setPlaying();
    t.chooseModel (0);  // SMALL runs the MEDIUM model

    // Pieces of earlier jobs in the temporary folder: 7 hours old goes, 5 hours old stays, the
    // installer's test file stays.
    const auto now = juce::Time::currentTimeMillis();
    auto piece = [&] (const char* name, int hours)
    {
        auto f = t.tmp.getChildFile (name);
        f.replaceWithText ("x");
        f.setLastModificationTime (juce::Time (now - (juce::int64) hours * 3600 * 1000));
        return f;
    };
    auto oldHead = piece ("Vardello_head_111.wav", 7);
    auto youngHead = piece ("Vardello_head_222.wav", 5);
    auto selftest = piece ("Vardello_selftest.wav", 30);

    t.screen.transcribeClicked();

    EXPECT_TRUE (t.p.transcribing);
    EXPECT_EQ (t.p.status, "STARTING ENGINE");
    EXPECT_EQ (t.p.progress, 0.0f);
    EXPECT_TRUE (t.p.notes.empty());
    EXPECT_TRUE (t.p.errorText.isEmpty());
    EXPECT_EQ (t.p.apvts.state.getChildWithName ("UI").getProperty ("notes").toString(), "");
    EXPECT_LT (t.playValue(), 0.5f);
    EXPECT_EQ (t.engineDialogs, 0);
    EXPECT_TRUE (t.screen.toastText.isEmpty());
    EXPECT_FALSE (oldHead.exists());
    EXPECT_TRUE (youngHead.existsAsFile());
    EXPECT_TRUE (selftest.existsAsFile());

    // The copy, as an independent reader sees it: 2 channels of 16-bit PCM, every frame.
    EXPECT_EQ (t.p.jobFile, t.p.tempFile ("in"));
    juce::ChildProcess reader;
    ASSERT_TRUE (reader.start (juce::StringArray { "/usr/bin/python3", "-c",
                                                   "import sys, soundfile as sf\n"
                                                   "d, r = sf.read(sys.argv[1])\n"
                                                   "i = sf.info(sys.argv[1])\n"
                                                   "print(i.frames, i.channels, i.subtype, r, d[100][0], d[-1][1])",
                                                   t.p.jobFile.getFullPathName() }));
    EXPECT_EQ (reader.readAllProcessOutput().trim(), "88200 2 PCM_16 44100 0.25 -0.5");

    // The request: the copy, the MEDIUM model, no instrument list, not tempo only.
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return engine.file ("args.txt").existsAsFile(); }));
    auto args = engine.recordedArguments();
    EXPECT_EQ (args.joinIntoString (" ").fromFirstOccurrenceOf ("--audio", true, false),
               "--audio " + t.p.jobFile.getFullPathName() + " --model medium");

    // A second click cancels and starts nothing.
    t.screen.transcribeClicked();
    EXPECT_FALSE (t.p.transcribing);
    EXPECT_EQ (t.p.status, "CANCELLED");

    // The next click starts again, now with the LARGE model (not refused here without it).
    engine.file ("args.txt").deleteFile();
    t.chooseModel (2);
    t.screen.transcribeClicked();
    EXPECT_TRUE (t.p.transcribing);
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return engine.file ("args.txt").existsAsFile(); }));
    EXPECT_TRUE (engine.recordedArguments().joinIntoString (" ").endsWith ("--model large"));
    t.screen.transcribeClicked();
    EXPECT_FALSE (t.p.transcribing);
}
