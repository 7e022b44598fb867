/*
 * Drives a real editor window through saving MIDI files and loading samples, and checks both the
 * files on disk and the message boxes that appear. Each test builds a FilesWindow, calls the
 * editor or its screen, then looks for a box and answers it by its button. Boxes are asynchronous:
 * the editor call returns first, and the outcome of a question is known only after the answer.
 * Tests that expect a box are skipped without a display.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/input/SampleFile.h"
#include "core/processor/PluginProcessor.h"
#include "tests/BoxTestHelpers.h"
#include "tests/JucePrinters.h"
#include "tests/MidoReader.h"
#include "tests/ScreenTestHelpers.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"
#include "tests/WindowTestHelpers.h"
#include "ui/editor/PluginEditor.h"

namespace
{
/** A window over a processor with a two-note result, and a folder to save into. */
struct FilesWindow
{
    // Members are destroyed in reverse order, so the sandbox outlasts the processor, and the
    // processor outlasts the editor that refers to it.
    vdtest::ScreenSandbox sandbox;
    vdtest::TempDir outFolder { "vd_save" };
    juce::File out = outFolder.path();
    VardelloProcessor p;
    std::unique_ptr<VardelloEditor> editor;

    FilesWindow()
    {
        VardelloEditor::helpShown = true;  // no engine dialog over these windows
        p.notes = { vd::Note { 60, 0.0, 0.5, "acoustic_piano", 0.8f }, vd::Note { 64, 0.5, 1.0, "acoustic_piano", 0.8f } };
        editor = std::make_unique<VardelloEditor> (p);
    }

    ~FilesWindow()
    {
        // Open boxes go first, while the editor they were opened from still exists; the folder is
        // deleted once the editor is gone.
        vdtest::closeBoxes();
        editor.reset();
        out.deleteRecursively();
    }

    /** Whether the window's kind of box is open: title "Vardello", that icon and that many buttons. */
    static bool isFilesBox (const juce::AlertWindow* box, juce::MessageBoxIconType icon, int buttons)
    {
        // A null box simply gives false, so the result of waitForBox() can be passed in unchecked.
        // The button count tells a question (2) from a plain warning (1).
        return box != nullptr && box->getName() == "Vardello" && box->getAlertType() == icon
               && box->getNumButtons() == buttons;
    }

    /** A tenth of a second of silence at 44.1 kHz in the output folder. */
    juce::File silentSample() const
    {
        juce::AudioBuffer<float> buffer (2, 4410);
        buffer.clear();
        auto wav = out.getChildFile ("kick loop.wav");
        EXPECT_TRUE (vd::writeWav16 (wav, buffer, 4410, 44100.0));
        return wav;
    }
};

int noteCount (const juce::File& midi)
{
    juce::String problem;
    auto summary = vdtest::readWithMido (midi, problem);
    EXPECT_TRUE (problem.isEmpty()) << problem;
    int n = 0;
    // In MIDI a note_on with velocity 0 ends a note, so only those above 0 are counted. The
    // window's two notes must therefore give 2.
    for (auto& e : vdtest::eventsOfType (summary, 0, "note_on"))
        n += (int) e["velocity"] > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (EditorFiles, SavedFilesGetTheMidExtension)
{
    FilesWindow w;
    w.out.getChildFile ("song.txt").replaceWithText ("text");
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // An extension that is already .mid in any case is kept as typed, another one is replaced, and
    // a missing one is added. No song.mid exists at the start, so the first save has nothing to
    // ask about.
    for (const auto& c : { Case { "song.txt", "song.mid" }, Case { "Song.MID", "Song.MID" }, Case { "tune", "tune.mid" } })
    {
        w.editor->saveMidiTo (w.out.getChildFile (c.typed));
        auto written = w.out.getChildFile (c.written);
        ASSERT_TRUE (written.existsAsFile()) << c.typed;
        EXPECT_EQ (noteCount (written), 2) << c.typed;
        EXPECT_EQ (vdtest::boxAfterATurn(), nullptr) << c.typed;
    }
    EXPECT_EQ (w.out.getChildFile ("song.txt").loadFileAsString(), "text");  // the typed name is not written
}

TEST (EditorFiles, TheForcedExtensionAsksBeforeReplacingAnotherFile)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh gives one)";
    FilesWindow w;
    auto existing = w.out.getChildFile ("song.mid");
    existing.replaceWithText ("keep me");
    const auto question = juce::MessageBoxIconType::QuestionIcon;

    // False means that saveMidiTo() returned while the box was still open. The write then depends
    // on the answer.
    EXPECT_FALSE (vdtest::callWaitedForABox ([&] { w.editor->saveMidiTo (w.out.getChildFile ("song.txt")); }));
    ASSERT_TRUE (FilesWindow::isFilesBox (vdtest::waitForBox(), question, 2));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");  // nothing written while it asks
    ASSERT_TRUE (vdtest::answerBox ("Cancel"));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    // Cancelling settles only that one save: the same call asks again.
    w.editor->saveMidiTo (w.out.getChildFile ("song.txt"));
    ASSERT_TRUE (FilesWindow::isFilesBox (vdtest::waitForBox(), question, 2));
    ASSERT_TRUE (vdtest::answerBox ("Replace"));
    EXPECT_EQ (noteCount (existing), 2);
    EXPECT_EQ (vdtest::boxAfterATurn(), nullptr);  // a good save says nothing

    // The chooser itself asked about song.mid: no second question.
    existing.replaceWithText ("again");
    // The path already ends in .mid, so nothing is forced and the file is replaced silently. The
    // text "again" is no MIDI file, so counting 2 notes proves that it was rewritten.
    w.editor->saveMidiTo (existing);
    EXPECT_EQ (vdtest::boxAfterATurn(), nullptr);
    EXPECT_EQ (noteCount (existing), 2);
}

TEST (EditorFiles, FailedSaveAndUnreadableSampleShowAWarningWithoutWaitingForIt)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh gives one)";
    FilesWindow w;
    // A file where the folder should be: the save fails and leaves nothing behind.
    auto blocker = w.out.getChildFile ("blocker");
    blocker.replaceWithText ("not a folder");
    auto broken = w.out.getChildFile ("broken.wav");
    broken.replaceWithText ("this is no audio");

    struct Case
    {
        const char* what;
        // The lambdas capture the window and files by reference, so the cases must not outlive
        // this test body.
        std::function<void()> act;
    };
    const Case cases[] = {
        { "failed save", [&] { w.editor->saveMidiTo (blocker.getChildFile ("song.mid")); } },
        { "unreadable sample", [&] { w.editor->loadFile (broken); } },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (vdtest::callWaitedForABox (c.act)) << c.what;
        EXPECT_TRUE (FilesWindow::isFilesBox (vdtest::waitForBox(), juce::MessageBoxIconType::WarningIcon, 1)) << c.what;
        EXPECT_TRUE (vdtest::answerBox ("OK")) << c.what;
        EXPECT_EQ (vdtest::boxAfterATurn(), nullptr) << c.what;
    }
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST (EditorFiles, AReadableSampleLoadsWithoutABox)
{
    FilesWindow w;
    auto wav = w.silentSample();
    w.editor->loadFile (wav);
    EXPECT_EQ (w.p.sampleLength, 4410);
    EXPECT_EQ (w.p.samplePath, wav.getFullPathName());
    EXPECT_EQ (vdtest::boxAfterATurn(), nullptr);
    // The job is stopped before the window and its processor are torn down.
    w.p.tempoJob.stop();
}

TEST (EditorFiles, ADroppedFifoIsRefusedAtOnceAndTheSampleStays)
{
    if (! vdtest::haveDisplay())
        GTEST_SKIP() << "needs a display (scripts/test.sh gives one)";
    FilesWindow w;
    auto wav = w.silentSample();
    w.editor->loadFile (wav);
    w.p.tempoJob.stop();

    // Opening a FIFO for reading normally blocks until a writer opens it, which would freeze the
    // message thread. The guard keeps such a wait from hanging the test and reports through
    // fired() that it had to step in.
    vdtest::GuardedFifo fifo (w.out.getChildFile ("pipe.wav"));
    ASSERT_TRUE (fifo.ok());
    w.editor->screen.filesDropped ({ w.out.getChildFile ("pipe.wav").getFullPathName() }, 10, 10);
    // The guard is released before fired() is read, so it can no longer fire after the check.
    fifo.release();
    EXPECT_FALSE (fifo.fired()) << "the drop waited for a writer on the FIFO";
    ASSERT_TRUE (FilesWindow::isFilesBox (vdtest::waitForBox(), juce::MessageBoxIconType::WarningIcon, 1));
    ASSERT_TRUE (vdtest::answerBox ("OK"));
    // The length and path are still those of the first sample, so the refusal came before any of
    // its state was replaced.
    EXPECT_EQ (w.p.sampleLength, 4410);
    EXPECT_EQ (w.p.samplePath, wav.getFullPathName());
}
