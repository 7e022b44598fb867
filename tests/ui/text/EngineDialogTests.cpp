/*
 * Pins down what the engine dialogs say and what removing the engine deletes. The dialog tests
 * feed snapshots and flags to functions that return a title, message, icon and button texts, so no
 * dialog opens and no installer runs. The removal tests work on real files instead: each builds a
 * small folder tree in a temporary directory, calls the removal and looks at what is left. Long
 * messages are compared whole, so a changed sentence must be changed here too.
 */
#include <gtest/gtest.h>

#include "tests/TempDir.h"
#include "ui/editor/EngineUninstall.h"
#include "ui/text/EngineDialogText.h"

namespace ed = vd::enginedialog;

namespace
{
// Serves just as text inside the messages; the folder need not exist.
const juce::File support ("/Users/ann/Library/Application Support/ZAMP/Vardello");

// Describes an installer at work: thread alive and state 1. The byte counts default to 0 for the
// steps whose text does not show them.
ed::InstallerSnapshot atStep (int step, double progress, juce::int64 done = 0, juce::int64 total = 0)
{
    ed::InstallerSnapshot s;
    s.threadRunning = true;
    s.state = 1;
    s.step = step;
    s.progress = progress;
    s.bytesDone = done;
    s.bytesTotal = total;
    return s;
}
} // namespace

TEST (EngineDialog, FormFollowsTheInstallerThenTheEngine)
{
    struct Case
    {
        bool running, installed, models;
        ed::Form form;
    };
    // A running installer wins over whatever is on disk. Without one, ready needs both the engine
    // and its models; having just one of them still leads to the install form.
    for (const auto& c : { Case { true, true, true, ed::Form::progress }, Case { true, false, false, ed::Form::progress },
                           Case { false, true, true, ed::Form::ready }, Case { false, true, false, ed::Form::install },
                           Case { false, false, true, ed::Form::install },
                           Case { false, false, false, ed::Form::install } })
        EXPECT_EQ (ed::chooseForm (c.running, c.installed, c.models), c.form)
            << c.running << c.installed << c.models;
}

TEST (EngineDialog, ProgressTitleRoundsHalvesToEven)
{
    struct Case
    {
        double progress;
        const char* title;
    };
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true halves and go to the even
    // neighbour, 12 and 38. 0.126 is past the half and goes up to 13.
    for (const auto& c : { Case { 0.125, "Installing the engine: 12 %" }, Case { 0.126, "Installing the engine: 13 %" },
                           Case { 0.375, "Installing the engine: 38 %" }, Case { 0.0, "Installing the engine: 0 %" },
                           Case { 1.0, "Installing the engine: 100 %" } })
        EXPECT_EQ (ed::progressDialog (atStep (2, c.progress)).title, juce::String (c.title)) << c.progress;
}

TEST (EngineDialog, ProgressMessageNamesTheStepInLowerCase)
{
    // A megabyte is 1000000 bytes here: 12345678 becomes 12 and 979163460 becomes 979. stepName
    // gives capitals, and the message lowers the whole name together with its unit.
    auto d = ed::progressDialog (atStep (3, 0.6, 12345678, 979163460));
    EXPECT_EQ (d.message, juce::String ("Now: models 12 / 979 mb.\n\n"
                                        "It goes on in the background (about 10 minutes in all). The bottom line of "
                                        "the screen shows how far it is.\n\n"
                                        "If you stop it (or close your DAW), it continues from there next time."));
    EXPECT_EQ (d.icon, ed::Icon::info);
    EXPECT_EQ (d.first, "Keep going");
    EXPECT_EQ (d.second, "Stop");

    struct Case
    {
        int step;
        const char* name;
    };
    // A step outside 0..4 has an empty name, below the range as well as above it.
    for (const auto& c : { Case { 0, "PYTHON TOOLS" }, Case { 1, "PYTHON 3.12" }, Case { 2, "AI LIBRARIES (PYTORCH)" },
                           Case { 4, "TEST RUN" }, Case { 5, "" }, Case { -1, "" } })
        EXPECT_EQ (ed::stepName (c.step, 0, 0), juce::String (c.name)) << c.step;
    // Whole megabytes, the remainder dropped.
    EXPECT_EQ (ed::stepName (3, 999999, 1999999), "MODELS 0 / 1 MB");
    // The sentence keeps its shape around an empty name, so an unknown step does no more than
    // leave a gap.
    EXPECT_TRUE (ed::progressDialog (atStep (7, 0.5)).message.startsWith ("Now: .\n\n"));
}

TEST (EngineDialog, ReadyDialogShowsTheFolderAndOffersUninstall)
{
    auto d = ed::readyDialog (support);
    EXPECT_EQ (d.title, "Engine ready");
    EXPECT_EQ (d.icon, ed::Icon::info);
    EXPECT_EQ (d.message, "The MuScriptor engine and its models are installed. Load a sample and press TRANSCRIBE.\n\n"
                          "They are all in this folder, nothing else was changed on this computer:\n"
                          "/Users/ann/Library/Application Support/ZAMP/Vardello");
    EXPECT_EQ (d.first, "OK");
    EXPECT_EQ (d.second, "Uninstall the engine");

    auto c = ed::uninstallConfirmation();
    EXPECT_EQ (c.title, "Uninstall the engine?");
    EXPECT_EQ (c.icon, ed::Icon::warning);
    EXPECT_EQ (c.message, "This deletes the engine and its models (about 2 GB) from this computer. Vardello cannot "
                          "transcribe until you install it again (click NO ENGINE at the bottom of the screen).");
    EXPECT_EQ (c.first, "Uninstall");
    EXPECT_EQ (c.second, "Cancel");
}

TEST (EngineDialog, InstallFormsFreshStartedAndFailed)
{
    // The three install forms below share this body: alone for a fresh or a stopped installation,
    // after the failure text for a failed one.
    const juce::String body
        = "Vardello turns audio into MIDI with an AI engine (MuScriptor by Kyutai x Mirelo) that runs on this computer. "
          "It needs to be installed once:\n\n"
          "- about 2 to 3 GB downloaded (Python, PyTorch and the models), about 10 minutes\n"
          "- it all goes into one folder, nothing else is changed on your computer:\n"
          "   /Users/ann/Library/Application Support/ZAMP/Vardello\n"
          "- no account, no window to watch: it runs in the background, the bottom line of the screen shows how far "
          "it is\n\n"
          "Model licence: CC BY-NC 4.0 (non-commercial).";

    ed::InstallerSnapshot fresh;
    auto d = ed::installDialog (fresh, support);
    EXPECT_EQ (d.title, "Install the engine?");
    EXPECT_EQ (d.icon, ed::Icon::question);
    EXPECT_EQ (d.message, body);
    EXPECT_EQ (d.first, "Install");
    EXPECT_EQ (d.second, "Later");

    ed::InstallerSnapshot stopped;
    stopped.started = true; // state 0 after a stop, an installation begun
    d = ed::installDialog (stopped, support);
    EXPECT_EQ (d.title, "Continue installing the engine?");
    EXPECT_EQ (d.icon, ed::Icon::question);
    EXPECT_EQ (d.first, "Continue");
    EXPECT_EQ (d.message, body);

    ed::InstallerSnapshot failed;
    // State 3 outranks started: both are set, and the title is the one for a failure, not the one
    // that offers to continue.
    failed.state = 3;
    failed.started = true;
    failed.errorText = "NO INTERNET OR SERVER NOT REACHED";
    d = ed::installDialog (failed, support);
    EXPECT_EQ (d.title, "The engine is not installed yet");
    EXPECT_EQ (d.icon, ed::Icon::warning);
    EXPECT_EQ (d.first, "Try again");
    EXPECT_EQ (d.second, "Later");
    // The error text comes in capitals and is lowered for the sentence. The log is named by its
    // full path inside the same folder, and the usual body follows after a blank line.
    EXPECT_EQ (d.message, "The last try stopped: no internet or server not reached.\n"
                          "Check your internet connection and the free disk space, then click Try again. It continues "
                          "from where it stopped.\n"
                          "Still stuck? Send this file to "
                              + juce::String (ed::kSupportEmail)
                              + ":\n"
                                "/Users/ann/Library/Application Support/ZAMP/Vardello/install-log.txt\n\n"
                              + body);
}

TEST (EngineDialog, InstallAnswerStartsOnlyWhenNotRunning)
{
    // Of these answers, 1 with no installer at work is the one that starts it, so a dialog left
    // open cannot start a second.
    EXPECT_TRUE (ed::installAnswerStarts (1, false));
    EXPECT_FALSE (ed::installAnswerStarts (1, true)); // another window started it meanwhile
    EXPECT_FALSE (ed::installAnswerStarts (0, false));
}

TEST (EngineDialog, WarningTexts)
{
    EXPECT_EQ (ed::uninstallBusyText(), "Wait for the transcription or the LARGE download to finish first.");
    EXPECT_EQ (ed::partialDeleteText (support), "Some files could not be deleted. Close your DAW and delete this folder:\n"
                                                "/Users/ann/Library/Application Support/ZAMP/Vardello");
}

//==================================================================================================
namespace
{
// A small installed folder with one file per part, and the large model's weights beside it, not
// inside. root comes first because the other members are built from it in order of declaration; it
// is also destroyed last.
struct UninstallFixture
{
    vdtest::TempDir root { "vd_uninstall" };
    juce::File supportDir = root.child ("support");
    juce::File externalDisk = root.child ("external/large");

    UninstallFixture()
    {
        // createDirectory makes missing parents too, so this line also creates supportDir itself.
        supportDir.getChildFile ("venv/bin").createDirectory();
        supportDir.getChildFile ("venv/bin/python").replaceWithText ("#!");
        supportDir.getChildFile ("models/medium").createDirectory();
        supportDir.getChildFile ("models/medium/model.safetensors").replaceWithText ("weights");
        externalDisk.createDirectory();
        externalDisk.getChildFile ("model.safetensors").replaceWithText ("large weights");
    }
};
} // namespace

TEST (EngineUninstall, UnlinksTheLargeLinkAndKeepsItsTarget)
{
    UninstallFixture f;
    auto link = f.supportDir.getChildFile ("models/large");
    // createSymbolicLink is called on the target and given the place of the link; false means that
    // nothing already there is replaced. Without these two assertions a link that was not made
    // would let the test pass with nothing proved.
    ASSERT_TRUE (f.externalDisk.createSymbolicLink (link, false));
    ASSERT_TRUE (link.isSymbolicLink());

    EXPECT_EQ (vd::uninstallEngine (f.supportDir, false), vd::UninstallResult::deleted);
    EXPECT_FALSE (f.supportDir.exists());
    // The weights reached through the link must outlive the folder. The content is compared as
    // well, since an emptied file would still exist.
    EXPECT_TRUE (f.externalDisk.getChildFile ("model.safetensors").existsAsFile());
    EXPECT_EQ (f.externalDisk.getChildFile ("model.safetensors").loadFileAsString(), "large weights");
}

TEST (EngineUninstall, LinksDeeperInsideAreNotFollowedEither)
{
    UninstallFixture f;
    // This link lies under venv, so the test cannot pass through special treatment of models/large
    // alone.
    ASSERT_TRUE (f.externalDisk.createSymbolicLink (f.supportDir.getChildFile ("venv/elsewhere"), false));
    EXPECT_EQ (vd::uninstallEngine (f.supportDir, false), vd::UninstallResult::deleted);
    EXPECT_TRUE (f.externalDisk.getChildFile ("model.safetensors").existsAsFile());
}

TEST (EngineUninstall, RefusedWhileBusyAndNothingWhenGone)
{
    UninstallFixture f;
    // The second argument is the busy flag. The model file's survival shows that the refusal
    // leaves the folder's weights in place.
    EXPECT_EQ (vd::uninstallEngine (f.supportDir, true), vd::UninstallResult::refused);
    EXPECT_TRUE (f.supportDir.getChildFile ("models/medium/model.safetensors").existsAsFile());

    EXPECT_EQ (vd::uninstallEngine (f.root.child ("missing"), false),
               vd::UninstallResult::nothingToDelete);
    // A default File has an empty path, and it gets the same answer as a missing folder.
    EXPECT_EQ (vd::uninstallEngine (juce::File(), false), vd::UninstallResult::nothingToDelete);
    // A plain file where the folder should be is not deleted.
    auto plain = f.root.child ("plain");
    plain.replaceWithText ("x");
    EXPECT_EQ (vd::uninstallEngine (plain, false), vd::UninstallResult::nothingToDelete);
    EXPECT_TRUE (plain.existsAsFile());
}
