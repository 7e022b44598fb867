/*
 * Checks the installer from its smallest pieces up to whole runs that fail. The log's line format
 * comes first, then runTool with real shell and Python processes, judged by its result, the log it
 * leaves and the progress it sets. Next, archives made by a Python script go through mapEntry and
 * unzip, where a failed or stopped attempt must leave the installed model alone. The last two
 * tests use the fixture's support folder, published files and environment, which each case has to
 * put back into a known state before it changes one thing. Most tests are tables whose case name
 * is printed when a check fails.
 */
#include "tests/InstallerFixture.h"

#include "core/ExactCompare.h"
#include "setup/MediumArchive.h"
#include "setup/Platform.h"
#include "tests/TestHelpers.h"

#include <cmath>
#include <thread>

using vdtest::InstallerFixture;
using vdtest::TempDir;

namespace
{
/** A MEDIUM archive in one part made by Python from entries [name, text or null for random bytes,
    size]; returns the archive file. */
juce::File makeMediumZip (const TempDir& tmp, const juce::String& entriesJson)
{
    // The file names are fixed inside tmp, so a second archive in the same TempDir would land on
    // the first one's paths. Callers therefore use a new TempDir for each archive.
    auto entries = tmp.child ("entries.json");
    entries.replaceWithText (entriesJson);
    vdtest::runPython ({ vdtest::fixture ("make_archives.py").getFullPathName(), "medium",
                         (tmp.child ("zip")).getFullPathName(), "10000000", entries.getFullPathName() });
    return tmp.child ("zip").getChildFile ("MuScriptor-models.zip");
}
} // namespace

TEST (EngineSetupLog, LineFormat)
{
    struct Case
    {
        juce::Time when;
        const char* line;
    };
    // juce::Time counts months from 0, so 2 is March and 11 is December. Day and hour are written
    // without a leading zero, minutes and seconds with two digits.
    const Case cases[] = {
        { juce::Time (2026, 2, 5, 9, 7, 3), "5 Mar 2026 9:07:03  text\n" },
        { juce::Time (2025, 11, 31, 23, 59, 59), "31 Dec 2025 23:59:59  text\n" },
        { juce::Time (2024, 0, 1, 0, 0, 0), "1 Jan 2024 0:00:00  text\n" },
    };
    for (auto& c : cases)
        EXPECT_EQ (vd::EngineSetup::logLine (c.when, "text"), c.line);
}

TEST (EngineSetupTool, ExitsOutputAndProgress)
{
    TempDir tmp { "vd setup test" };
    auto logFile = tmp.child ("log.txt");
    struct Case
    {
        const char* name;
        juce::StringArray args;
        bool ok;
        juce::StringArray logged;  // after the "$ ..." line
    };
    auto sh = [] (const char* script) { return juce::StringArray ({ "/bin/sh", "-c", script }); };
    // Success needs both the end of the output and an exit code of 0. In the "still running" case
    // the shell closes both its outputs and sleeps on, so the output ends while the process lives.
    // In the line-splitting case CR, LF and CR LF each end a line, and the two spaces before d are
    // the tool's own: with the log's two-space indent they make four.
    const Case cases[] = {
        { "clean exit", sh ("echo hello"), true, { "  hello", "exit code 0" } },
        { "exit code 3", sh ("echo bad; exit 3"), false, { "  bad", "exit code 3" } },
        { "killed by a signal", sh ("echo dying; kill -9 $$"), false, { "  dying", "exit code none (killed by a signal)" } },
        { "still running after its output ended", sh ("echo gone; exec >&- 2>&-; sleep 30"), false,
          { "  gone", "exit code none (still running)" } },
        { "standard error is captured too", sh ("echo to-err >&2"), true, { "  to-err", "exit code 0" } },
        { "lines split at CR and LF, blank lines dropped, the last unfinished one kept",
          sh ("printf 'a\\r\\n\\n\\rb\\rc\\n  d\\ne'"), true, { "  a", "  b", "  c", "    d", "  e", "exit code 0" } },
        { "cannot start", { "/nonexistent/tool", "x" }, false, { "could not start /nonexistent/tool" } },
    };
    for (auto& c : cases)
    {
        vd::EngineSetup::Options options;
        // Limits the wait for an exit once the output has ended, so the case that sleeps for 30
        // seconds is given up after half a second.
        options.toolExitWaitMs = 500;
        vd::EngineSetup setup (options);
        logFile.deleteFile();
        setup.openLog (logFile);
        setup.progress = 0.2;
        // The time constant of 1000 seconds all but freezes progress while the tool runs: one
        // second moves it from 0.2 to about 0.2003. A value of exactly 0.5 can then only come from
        // the step's successful end.
        EXPECT_EQ (setup.runTool (c.args, 0.2, 0.5, 1000), c.ok) << c.name;
        setup.openLog ({});
        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString());
        lines.removeEmptyStrings (false);
        // The time stamp contains single spaces only, so the first double space is the separator
        // after it. "5 Mar 2026 9:07:03    hello" becomes "  hello", with the indent of tool
        // output kept.
        for (auto& l : lines)
            l = l.fromFirstOccurrenceOf ("  ", false, false);
        EXPECT_EQ (lines[0], "$ " + c.args.joinIntoString (" ")) << c.name;
        lines.remove (0);
        EXPECT_EQ (lines, c.logged) << c.name;
        // A tool that succeeds sets the progress to its step's end: the very value passed in.
        EXPECT_EQ (vd::exactlyEqual (setup.progress.load(), 0.5), c.ok) << c.name;
    }
}

TEST (EngineSetupTool, LongLinesAreCutAt4000BytesAndProgressFollowsTime)
{
    TempDir tmp { "vd setup test" };
    vd::EngineSetup setup;
    setup.openLog (tmp.child ("log.txt"));
    ASSERT_TRUE (setup.runTool ({ "/usr/bin/python3", "-c", "print('y' * 5000)" }, 0.0, 1.0, 1.0));
    setup.openLog ({});
    auto log = (tmp.child ("log.txt")).loadFileAsString();
    EXPECT_TRUE (log.contains ("  " + juce::String::repeatedString ("y", 4000) + "\n"));
    EXPECT_FALSE (log.contains (juce::String::repeatedString ("y", 4001)));

    // Output bytes move progress along 1 - exp(-t / tau) without reaching the end before the exit.
    std::atomic<double> seen { -1 };
    // The tool has to fail here: a success would set progress to 0.5 and hide the value reached
    // through its output.
    ASSERT_FALSE (setup.runTool ({ "/bin/sh", "-c", "sleep 0.3; echo x; exit 1" }, 0.1, 0.5, 0.3));
    seen = setup.progress.load();
    // With t equal to tau this is 0.1 + 0.4 * (1 - 0.368), about 0.353. The output comes no sooner
    // than the 0.3 second sleep allows, so progress can be higher but hardly lower; 0.02 is left
    // for timing differences.
    auto expectedAtLeast = 0.1 + 0.4 * (1.0 - std::exp (-0.3 / 0.3));
    EXPECT_GE (seen.load(), expectedAtLeast - 0.02);
    EXPECT_LT (seen.load(), 0.5);
}

TEST (EngineSetupTool, StopKillsTheRunningToolsGroup)
{
    vd::EngineSetup setup;
    // Starts as true so that the false expected below must come from runTool. The worker writes
    // it, and it is read only after the join.
    std::atomic<bool> result { true };
    // A grandchild that keeps the output open: a kill of the direct child alone would leave the
    // read waiting for a minute.
    std::thread worker ([&] { result = setup.runTool ({ "/bin/sh", "-c", "sleep 60 & echo started; wait" }, 0, 1, 1); });
    juce::Thread::sleep (300);
    auto before = juce::Time::getMillisecondCounter();
    setup.stop();  // also asks the (not started) thread to exit, as a real stop does
    worker.join();
    EXPECT_FALSE (result.load());
    // Far below the 60 seconds the grandchild sleeps, so a stop that merely waited for the output
    // to close would fail here.
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 20000u);
}

TEST (EngineSetupArchive, EntryNames)
{
    using K = vd::medium::EntryKind;
    struct Case
    {
        const char* name;
        K kind;
        const char* relative;
    };
    // The path is taken from after the last folder named exactly "medium", with backslashes read
    // as slashes, so "medium/medium/model.safetensors" gives "model.safetensors". A name ending in
    // a slash is a folder and is skipped. What follows "medium/" is refused when it is absolute,
    // starts with "~" or climbs with "..", but a "~" inside a name is ordinary. Only model entries
    // carry a relative path.
    const Case cases[] = {
        { "medium/model.safetensors", K::model, "model.safetensors" },
        { "MuScriptor/medium/config.json", K::model, "config.json" },
        { "a/b/medium/sub/x.bin", K::model, "sub/x.bin" },
        { "medium/medium/model.safetensors", K::model, "model.safetensors" },
        { "x\\medium\\model.safetensors", K::model, "model.safetensors" },
        { "MuScriptor/LICENSE-MODELS.txt", K::licence, "" },
        { "medium/", K::skip, "" },
        { "a/medium/sub/", K::skip, "" },
        { "README.md", K::skip, "" },
        { "notmedium/model.safetensors", K::skip, "" },
        { "medium/../../evil", K::refused, "" },
        { "x/medium/..\\..\\evil", K::refused, "" },
        { "medium//etc/passwd", K::refused, "" },
        { "medium/a/../../b", K::refused, "" },
        { "medium/~/.profile", K::refused, "" },  // getChildFile would take it as the home folder
        { "x/medium/~", K::refused, "" },
        { "medium/a~b", K::model, "a~b" },
    };
    for (auto& c : cases)
    {
        auto t = vd::medium::mapEntry (c.name);
        EXPECT_EQ (t.kind, c.kind) << c.name;
        EXPECT_EQ (t.relative, c.relative) << c.name;
    }
}

TEST (EngineSetupArchive, FullDiskWhileUnzippingKeepsTheInstalledModel)
{
    constexpr juce::int64 entrySize = 300000;
    struct Case
    {
        const char* name;
        juce::int64 fileSizeLimit;
    };
    // In the second case the limit is 295,904 bytes. The flush starts at 286,720 with 13,280 bytes
    // left to write, and only 9,184 of them fit.
    const Case cases[] = {
        { "a write in mid-entry fails", 100000 },
        // Every write before the final flush succeeds (the stream hands the disk 8,192-byte
        // blocks, the last one ending at 286,720); the flush's short write, 4,096 bytes short of
        // the entry, is dropped by the stream without an error.
        { "the last write comes out short", entrySize - 4096 },
    };
    for (auto& c : cases)
    {
        TempDir tmp { "vd setup test" };
        auto zip = makeMediumZip (tmp, R"([["medium/model.safetensors", null, 300000]])");
        auto models = tmp.child ("models");
        auto installed = models.getChildFile ("medium/model.safetensors");
        installed.create();
        installed.replaceWithText ("the model that works");

        vd::medium::UnzipEnd end;
        {
            // The limit covers the unzip alone, so making the archive before it and the later
            // attempts in this case can write files of full size.
            vdtest::ScopedFileSizeLimit limit (c.fileSizeLimit);
            end = vd::medium::unzip (zip, models, [] { return false; }, [] (const juce::String&) {});
        }
        EXPECT_EQ (end, vd::medium::UnzipEnd::diskFull) << c.name;
        EXPECT_EQ (installed.loadFileAsString(), "the model that works") << c.name;
        // Nothing of the failed attempt stays to count against the next one's free space.
        EXPECT_FALSE (models.getChildFile ("medium.partial").exists()) << c.name;

        auto stopped = vd::medium::unzip (zip, models, [] { return true; }, [] (const juce::String&) {});
        EXPECT_EQ (stopped, vd::medium::UnzipEnd::stopped) << c.name;
        EXPECT_EQ (installed.loadFileAsString(), "the model that works") << c.name;

        // The same call without the limit succeeds, which shows that neither the failed nor the
        // stopped attempt left anything in the way.
        EXPECT_EQ (vd::medium::unzip (zip, models, [] { return false; }, [] (const juce::String&) {}),
                   vd::medium::UnzipEnd::done)
            << c.name;
        EXPECT_EQ (installed.getSize(), entrySize) << c.name;
    }
}

TEST (EngineSetupArchive, StopEndsTheCopyOfAnEntryBetweenBlocks)
{
    // A weights file takes seconds to inflate: the exit request must not wait for its end.
    TempDir tmp { "vd setup test" };
    auto zip = makeMediumZip (tmp, R"([["medium/model.safetensors", null, 1000000]])");
    auto models = tmp.child ("models");
    // Counting the questions instead of waiting makes the stop independent of the machine's speed:
    // the first three get false, the fourth true.
    int asked = 0;
    auto end = vd::medium::unzip (zip, models, [&] { return ++asked > 3; }, [] (const juce::String&) {});
    EXPECT_EQ (end, vd::medium::UnzipEnd::stopped);
    EXPECT_LT (models.getChildFile ("medium.partial/model.safetensors").getSize(), 1000000);
    EXPECT_FALSE (models.getChildFile ("medium.partial").exists());  // every attempt starts afresh
    EXPECT_FALSE (models.getChildFile ("medium").exists());
}

TEST (EngineSetupArchive, TheModelsConfigStaysBesideItsWeights)
{
    // The model package reads a local weights file's architecture from config.json beside it: the
    // MEDIUM folder must carry the archive's own, byte for byte, wherever "medium/" sits, and never
    // one left from the model it replaces.
    const juce::String config = "{\n  \"architecture\": \"medium\",\n  \"dim\": 768\n}\n";
    struct Case
    {
        const char* name;
        const char* folder;  // where the archive keeps the model
        bool withConfig;
    };
    const Case cases[] = {
        { "at the archive's top", "medium/", true },
        { "one folder down", "MuScriptor/medium/", true },
        { "deeper", "a/b/medium/", true },
        { "no config in the archive", "MuScriptor/medium/", false },
    };
    for (auto& c : cases)
    {
        TempDir tmp { "vd setup test" };
        // Built as JSON values rather than pasted text, because the config's quotes and line
        // breaks need escaping to arrive unchanged.
        auto entries = juce::JSON::parse ("[]");
        auto add = [&] (const juce::String& name, const juce::String& text)
        { entries.append (juce::Array<juce::var> { name, text, 0 }); };
        add (juce::String (c.folder) + "model.safetensors", "weights");
        if (c.withConfig)
            add (juce::String (c.folder) + "config.json", config);
        auto zip = makeMediumZip (tmp, juce::JSON::toString (entries));

        auto models = tmp.child ("models");
        auto old = models.getChildFile ("medium/config.json");
        ASSERT_TRUE (models.getChildFile ("medium").createDirectory());
        ASSERT_TRUE (old.replaceWithText (R"({"architecture": "large"})"));

        auto end = vd::medium::unzip (zip, models, [] { return false; }, [] (const juce::String&) {});
        ASSERT_EQ (end, vd::medium::UnzipEnd::done) << c.name;
        EXPECT_EQ (models.getChildFile ("medium/model.safetensors").loadFileAsString(), "weights") << c.name;
        auto kept = models.getChildFile ("medium/config.json");
        // Without a config in the archive the old "large" one must be gone: the model folder is
        // replaced as a whole, not merged file by file.
        EXPECT_EQ (kept.existsAsFile(), c.withConfig) << c.name;
        if (c.withConfig)
        {
            EXPECT_EQ (kept.loadFileAsString(), config) << c.name;
        }
    }
}

TEST_F (InstallerFixture, StartedReflectsAnUnfinishedInstallation)
{
    EXPECT_FALSE (vd::EngineSetup::started (support));
    support.getChildFile ("_download").createDirectory();
    EXPECT_TRUE (vd::EngineSetup::started (support));
    // Each sign of a begun installation is removed before the next is tried, so that every answer
    // rests on one sign alone.
    support.getChildFile ("_download").deleteRecursively();
    support.getChildFile ("uv").createDirectory();
    support.getChildFile ("uv/uv").createDirectory();  // a folder is not the tool
    EXPECT_FALSE (vd::EngineSetup::started (support));
    support.getChildFile ("uv/uv").deleteRecursively();
    support.getChildFile ("uv/uv").create();
    EXPECT_TRUE (vd::EngineSetup::started (support));
    EXPECT_TRUE (vd::EngineSetup::started());  // VD_SUPPORT_DIR names the same folder
}

TEST_F (InstallerFixture, EveryFailureMessage)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    // The cases follow the order of the installation, and each lets the earlier steps succeed. The
    // folder cases block a path with the wrong kind of item: a support folder below the uv
    // archive, which is a file, and a folder standing where vd_engine.py has to be written.
    const Case cases[] = {
        { "support folder cannot be made", [this] { options.supportDir = remote.getChildFile (options.catalog.uvArchives[0].name).getChildFile ("x"); },
          "CANNOT WRITE THE ENGINE FOLDER" },
        { "uv archive not reachable", [this] { env.set ("VD_UV_URL", juce::URL (tmp.child ("nowhere")).toString (false)); },
          "NO INTERNET OR SERVER NOT REACHED" },
        { "uv archive is no tar", [this] { publishUv ({}, true); }, "COULD NOT UNPACK THE PYTHON TOOLS" },
        { "uv archive has another folder", [this] { publishUv ("other-folder"); }, "COULD NOT UNPACK THE PYTHON TOOLS" },
        { "environment command fails", [this] { env.set ("FAKE_UV_VENV", "fail"); }, "COULD NOT INSTALL PYTHON - SEE THE LOG" },
        { "package install fails", [this] { env.set ("FAKE_UV_PIP", "fail"); }, "COULD NOT INSTALL THE AI LIBRARIES - SEE THE LOG" },
        { "package install dies from a signal", [this] { env.set ("FAKE_UV_PIP", "signal"); },
          "COULD NOT INSTALL THE AI LIBRARIES - SEE THE LOG" },
        { "package install lingers after its output", [this] { env.set ("FAKE_UV_PIP", "linger"); },
          "COULD NOT INSTALL THE AI LIBRARIES - SEE THE LOG" },
        { "MEDIUM part missing", [this] { remote.getChildFile ("medium").getChildFile (options.catalog.mediumParts[1]).deleteFile(); },
          "NO INTERNET OR SERVER NOT REACHED" },
        { "MEDIUM part short", [this]
          {
              auto part = remote.getChildFile ("medium").getChildFile (options.catalog.mediumParts[1]);
              juce::MemoryBlock data;
              part.loadFileAsData (data);
              part.replaceWithData (data.getData(), 100);
          },
          "THE INTERNET CONNECTION WAS CUT - CLICK TO CONTINUE" },
        { "engine script cannot be written", [this] { support.getChildFile ("vd_engine.py/keep").create(); },
          "CANNOT WRITE THE ENGINE FOLDER" },
        { "test run fails", [this]
          {
              options.engineScript.reset();
              juce::String s = "import sys\nprint('broken')\nsys.exit(1)\n";
              options.engineScript.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
          },
          "THE TEST RUN FAILED - SEE THE LOG" },
    };
    auto pristine = options;
    for (auto& c : cases)
    {
        // What an earlier case installed would be skipped by the next run, which might then never
        // reach the step that is meant to fail.
        support.deleteRecursively();
        options = pristine;
        publishUv ("uv-" + vd::platform::uvTarget());
        // The random bytes hardly compress and keep the archive large, as two cases need a second
        // part to delete or cut short.
        publishMedium (R"([["medium/model.safetensors", "w", 0], ["medium/pad.bin", null, 60000]])");
        // Taken before arrange runs, so the saved options follow the newly published files but
        // never pick up a case's own changes.
        pristine.catalog = options.catalog;
        env.set ("VD_UV_URL", juce::URL (remote).toString (false));
        env.set ("FAKE_UV_PIP", "ok");
        env.set ("FAKE_UV_VENV", "ok");
        // Comes after all the resets, which would otherwise undo the one thing it breaks.
        c.arrange();
        auto setup = makeSetup();
        runToEnd (*setup);
        EXPECT_EQ (setup->getErrorText(), c.message) << c.name;
        EXPECT_EQ (setup->state.load(), 3) << c.name;
        EXPECT_TRUE (setup->changed.load()) << c.name;
        // The first case moves the support folder to a place that cannot exist, so there is no log
        // to read.
        if (support.isDirectory())
        {
            EXPECT_EQ (logTexts()[logTexts().size() - 1], "FAILED: " + juce::String (c.message)) << c.name;
        }
    }
}
