#include "tests/InstallerFixture.h"

#include "core/engine/EngineJob.h"
#include "setup/Platform.h"
#include "tests/BuildVersion.h"
#include "tests/LockHolder.h"
#include "tests/Processes.h"
#include "tests/TestHelpers.h"

#include <unistd.h>

using vdtest::InstallerFixture;
using vdtest::LocalServer;

namespace
{
juce::String path (const juce::File& f) { return f.getFullPathName(); }

// On Linux uv picks PyTorch's build for the machine (the CPU one where no GPU driver is found);
// macOS has the one build and keeps the plain command.
#if JUCE_LINUX
const juce::String platformTorchBackend = " --torch-backend auto";
#else
const juce::String platformTorchBackend;
#endif
} // namespace

TEST_F (InstallerFixture, FullInstallationThenASecondRunSkipsWhatIsInstalled)
{
    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "");
    EXPECT_EQ (setup->state.load(), 2);
    EXPECT_EQ (setup->step.load(), 4);
    EXPECT_EQ (setup->progress.load(), 1.0);
    EXPECT_EQ (setup->bytesTotal.load(), options.catalog.mediumSize);
    EXPECT_EQ (setup->bytesDone.load(), options.catalog.mediumSize);

    // The support folder's layout.
    auto uv = support.getChildFile ("uv/uv");
    auto python = support.getChildFile ("venv/bin/python");
    auto script = support.getChildFile ("vd_engine.py");
    EXPECT_TRUE (uv.existsAsFile());
    EXPECT_EQ (::access (uv.getFullPathName().toRawUTF8(), X_OK), 0);
    EXPECT_TRUE (python.existsAsFile());
    EXPECT_TRUE (support.getChildFile ("python").isDirectory());
    juce::MemoryBlock installedWeights;
    support.getChildFile ("models/medium/model.safetensors").loadFileAsData (installedWeights);
    EXPECT_EQ (installedWeights, weights);
    EXPECT_TRUE (support.getChildFile ("models/medium/config.json").existsAsFile());
    EXPECT_EQ (support.getChildFile ("models/LICENSE-MODELS.txt").loadFileAsString(), "licence text");
    EXPECT_FALSE (support.getChildFile ("models/README.md").exists());
    EXPECT_FALSE (support.getChildFile ("models/medium.partial").exists());
    EXPECT_FALSE (support.getChildFile ("_download").exists());
    EXPECT_TRUE (script.existsAsFile());
    EXPECT_TRUE (EngineJob::isInstalled());
    EXPECT_FALSE (vd::EngineSetup::started (support));
    // A complete engine with its model is never "begun", whatever is left beside it.
    ASSERT_TRUE (support.getChildFile ("_download").createDirectory());
    EXPECT_FALSE (vd::EngineSetup::started (support));
    support.getChildFile ("vd_engine.py").moveFileTo (support.getChildFile ("vd_engine.py.away"));
    EXPECT_TRUE (vd::EngineSetup::started (support));
    support.getChildFile ("vd_engine.py.away").moveFileTo (support.getChildFile ("vd_engine.py"));
    support.getChildFile ("_download").deleteRecursively();

    // The tools, with their exact command lines and the environment they saw.
    auto venv = path (support.getChildFile ("venv"));
    auto install = "pip install --python " + path (python) + " --only-binary :all:" + platformTorchBackend
                   + " muscriptor==0.4.0";
    auto pip = path (uv) + " " + install;
    juce::StringArray calls;
    calls.add ("venv --clear --python 3.12 " + venv);
    calls.add (install);
    EXPECT_EQ (uvCalls(), calls);
    auto seen = uvCall (1)["env"];
    EXPECT_EQ (seen["UV_PYTHON_INSTALL_DIR"].toString(), path (support.getChildFile ("python")));
    EXPECT_EQ (seen["UV_CACHE_DIR"].toString(), path (support.getChildFile ("_download/uv-cache")));
    EXPECT_EQ (seen["UV_PYTHON_PREFERENCE"].toString(), "only-managed");
    EXPECT_EQ (seen["UV_NO_CONFIG"].toString(), "1");
    EXPECT_EQ (seen["UV_NO_PROGRESS"].toString(), "1");
    EXPECT_EQ (seen["NO_COLOR"].toString(), "1");

    // The log, in order; the test run's own output lines are left out of the comparison.
    auto archive = path (support.getChildFile ("_download").getChildFile (options.catalog.uvArchives[0].name));
    auto prepare = path (python) + " -u " + path (script) + " --prepare";
    juce::StringArray expected {
        "=== Vardello " + vdtest::declaredVersion() + " - engine setup in " + path (support),
        vd::platform::systemDescription() + ", " + vd::platform::cpuBrand(),
        "$ /usr/bin/tar -xzf " + archive + " -C " + path (support.getChildFile ("_download")),
        "exit code 0",
        "$ " + path (uv) + " venv --clear --python 3.12 " + venv,
        "  Creating virtual environment at: " + venv,
        "exit code 0",
        "$ " + pip,
        "  Installed 1 package",
        "exit code 0",
        "unzipping",
        "$ " + prepare,
        "exit code 0",
        "DONE",
    };
    auto texts = logTexts();
    juce::StringArray withoutTestOutput;
    bool inTest = false;
    for (auto& t : texts)
    {
        if (t.startsWith ("$ "))
            inTest = t == "$ " + prepare;
        else if (inTest && t.startsWith ("  "))
            continue;
        withoutTestOutput.add (t);
    }
    EXPECT_EQ (withoutTestOutput, expected);

    // Again: uv, the environment and the model stay; the package install and the test run run.
    uvLog.deleteFile();
    setup->changed = false;
    runToEnd (*setup);
    EXPECT_EQ (setup->state.load(), 2);
    calls.remove (0);
    EXPECT_EQ (uvCalls(), calls);
    auto second = logTexts();
    second.removeRange (0, texts.size());
    EXPECT_FALSE (second.joinIntoString ("\n").contains ("tar -xzf"));
    EXPECT_FALSE (second.contains ("unzipping"));
    EXPECT_TRUE (second.contains ("DONE"));
    EXPECT_EQ (second[0], expected[0]);  // appended, never truncated
}

TEST_F (InstallerFixture, StartSetsTheToolEnvironmentAndTheStartingState)
{
    env.set ("UV_CACHE_DIR", "/elsewhere");  // overwritten
    auto expected = vd::EngineSetup::toolEnvironment (support);
    EXPECT_EQ (expected.getAllKeys(), juce::StringArray ({ "UV_PYTHON_INSTALL_DIR", "UV_CACHE_DIR", "UV_PYTHON_PREFERENCE",
                                                            "UV_NO_CONFIG", "UV_NO_PROGRESS", "NO_COLOR" }));
    for (auto& key : expected.getAllKeys())
        env.set (key.toRawUTF8(), "before");  // restored after the test

    freeSpace = 0;  // the run fails at once: only the start is looked at here
    auto setup = makeSetup();
    setup->step = 3;
    setup->bytesDone = 7;
    setup->start();
    for (auto& key : expected.getAllKeys())
        EXPECT_EQ (juce::SystemStats::getEnvironmentVariable (key, {}), expected[key]) << key;
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! setup->isThreadRunning(); }));
    EXPECT_EQ (setup->step.load(), 3);  // left as they were by a run that ended before step 0
    EXPECT_EQ (setup->bytesDone.load(), 7);
    EXPECT_EQ (setup->getErrorText(), "NOT ENOUGH DISK SPACE (5 GB NEEDED)");
    EXPECT_EQ (setup->state.load(), 3);
    EXPECT_TRUE (setup->changed.load());
    EXPECT_FALSE (uvLog.exists());

    // A new start clears the outcome.
    freeSpace = 1000000000000;
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "");
    EXPECT_EQ (setup->state.load(), 2);
}

TEST_F (InstallerFixture, StopDuringThePackageInstallKillsItsGroupThenARestartContinues)
{
    env.set ("FAKE_UV_PIP", "hang");  // its grandchild holds the output open for a minute
    auto setup = makeSetup();
    setup->start();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return uvCalls().size() == 2 && logTexts().contains ("  working"); }, 60000));
    EXPECT_EQ (setup->step.load(), 2);
    auto during = setup->progress.load();
    EXPECT_GE (during, 0.1);
    EXPECT_LT (during, 0.55);
    setup->stop();
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! setup->isThreadRunning(); }, 10000));
    EXPECT_EQ (setup->state.load(), 0);
    EXPECT_EQ (setup->getErrorText(), "STOPPED");
    EXPECT_TRUE (setup->changed.load());
    EXPECT_TRUE (vd::EngineSetup::started (support));

    env.set ("FAKE_UV_PIP", "ok");
    uvLog.deleteFile();
    runToEnd (*setup);
    EXPECT_EQ (setup->state.load(), 2) << setup->getErrorText();
    EXPECT_EQ (uvCalls().size(), 1);
    EXPECT_TRUE (uvCalls()[0].startsWith ("pip install"));
}

TEST_F (InstallerFixture, StopDuringASlowMediumDownloadThenTheRestartResumesWithARange)
{
    auto mediumFolder = remote.getChildFile ("medium");
    auto archive = support.getChildFile ("_download/MuScriptor-models.zip");
    juce::int64 partial = 0;
    {
        LocalServer slow (mediumFolder, { "--slow", "2048:0.02" });
        env.set ("VD_MODELS_URL", slow.base());
        auto setup = makeSetup();
        setup->start();
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return setup->bytesDone.load() > 50000; }, 60000));
        EXPECT_EQ (setup->step.load(), 3);
        EXPECT_EQ (setup->bytesTotal.load(), options.catalog.mediumSize);
        auto p = setup->progress.load();
        EXPECT_GT (p, 0.55);
        EXPECT_LT (p, 0.93);
        setup->stop();
        ASSERT_TRUE (vdtest::pumpUntil ([&] { return ! setup->isThreadRunning(); }, 10000));
        EXPECT_EQ (setup->state.load(), 0);
        EXPECT_EQ (setup->getErrorText(), "STOPPED");
        partial = archive.getSize();
        EXPECT_GT (partial, 50000);
        EXPECT_LT (partial, options.catalog.mediumSize);
    }

    LocalServer server (mediumFolder);
    env.set ("VD_MODELS_URL", server.base());
    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->state.load(), 2) << setup->getErrorText();
    auto requests = server.requests();
    ASSERT_FALSE (requests.empty());
    auto part = (int) (partial / mediumPartSize);
    EXPECT_EQ (requests[0].path, "/" + options.catalog.mediumParts[part]);
    if (partial % mediumPartSize != 0)
    {
        EXPECT_EQ (requests[0].range, "bytes=" + juce::String (partial % mediumPartSize) + "-");
    }
}

TEST_F (InstallerFixture, MediumArchiveProblems)
{
    // A wrong digest deletes the archive.
    options.catalog.mediumSha256 = juce::String::repeatedString ("0", 64);
    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "THE DOWNLOAD IS DAMAGED - TRY AGAIN");
    EXPECT_EQ (setup->state.load(), 3);
    EXPECT_FALSE (support.getChildFile ("_download/MuScriptor-models.zip").exists());
    EXPECT_TRUE (logTexts().contains ("FAILED: THE DOWNLOAD IS DAMAGED - TRY AGAIN"));

    // An archive without weights keeps the model folder as it was, and the verified archive.
    auto old = support.getChildFile ("models/medium/tokenizer.json");
    old.create();
    old.replaceWithText ("old");
    publishMedium (R"([["medium/config.json", "{}", 0]])");
    setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "THE DOWNLOAD IS DAMAGED - TRY AGAIN");
    EXPECT_EQ (old.loadFileAsString(), "old");
    EXPECT_TRUE (support.getChildFile ("_download/MuScriptor-models.zip").existsAsFile());

    // A model folder deeper in the archive, beside entries that try to climb out. (The archive
    // kept above belongs to the other catalog: it would only fail its digest.)
    support.getChildFile ("_download").deleteRecursively();
    // The absolute entry aims beside this test's own folder: outside it, and unique to the run.
    const auto absoluteTarget = tmp.path().getSiblingFile (tmp.path().getFileName() + "-absolute-escape.txt");
    const auto absoluteEntry = "medium/" + absoluteTarget.getFullPathName();
    publishMedium (R"([["deep/x/medium/model.safetensors", "deep weights", 0],
                      ["medium/../../escaped.txt", "no", 0],
                      [")" + absoluteEntry + R"(", "no", 0],
                      ["x\\medium\\..\\..\\escaped2.txt", "no", 0]])");
    setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->state.load(), 2) << setup->getErrorText();
    EXPECT_EQ (support.getChildFile ("models/medium/model.safetensors").loadFileAsString(), "deep weights");
    EXPECT_FALSE (old.exists());  // replaced by the new model
    for (auto* f : { "escaped.txt", "escaped2.txt" })
    {
        EXPECT_FALSE (support.getChildFile (f).exists()) << f;
        EXPECT_FALSE (support.getChildFile ("models").getChildFile (f).exists()) << f;
    }
    EXPECT_FALSE (absoluteTarget.exists());
    absoluteTarget.deleteFile();
    auto log = logTexts();
    EXPECT_TRUE (log.contains ("refused archive entry medium/../../escaped.txt"));
    EXPECT_TRUE (log.contains ("refused archive entry " + absoluteEntry));
}

TEST_F (InstallerFixture, FreeSpaceChecks)
{
    struct Case
    {
        const char* name;
        bool installed;
        juce::int64 free;
        const char* message;
    };
    // The built-in MEDIUM numbers, so the message shows the product's figure; the download itself
    // is never reached in the failing cases.
    const Case cases[] = {
        { "nothing installed, 4 GB", false, 4000000000, "NOT ENOUGH DISK SPACE (5 GB NEEDED)" },
        { "engine installed, 4 GB, model missing", true, 2937490379, "NOT ENOUGH DISK SPACE (2.9 GB NEEDED)" },
    };
    auto builtIn = vd::EngineCatalog::builtIn();
    options.catalog.mediumSize = builtIn.mediumSize;
    options.catalog.mediumPartSize = builtIn.mediumPartSize;
    options.catalog.mediumParts = builtIn.mediumParts;
    for (auto& c : cases)
    {
        support.deleteRecursively();
        if (c.installed)
        {
            vdtest::runPython ({ "-m", "venv", "--without-pip", "--system-site-packages",
                                 support.getChildFile ("venv").getFullPathName() });
            support.getChildFile ("vd_engine.py").create();
            auto uv = support.getChildFile ("uv/uv");
            uv.getParentDirectory().createDirectory();
            vdtest::fixture ("fake_uv.py").copyFileTo (uv);
            uv.setExecutePermission (true);
        }
        freeSpace = c.free;
        auto setup = makeSetup();
        runToEnd (*setup);
        EXPECT_EQ (setup->getErrorText(), c.message) << c.name;
        EXPECT_EQ (setup->state.load(), 3) << c.name;
        EXPECT_TRUE (logTexts().contains ("FAILED: " + juce::String (c.message))) << c.name;
    }
}

TEST_F (InstallerFixture, DestroyingABusyInstallerEndsItWithinItsWait)
{
    // Each case holds the thread in a wait far longer than the destructor's 5000 ms: a server
    // that accepted the request and never answers, a MEDIUM part whose bytes stop coming, and the
    // verification of a complete archive that takes minutes to hash (sparse: no room on disk).
    constexpr juce::int64 huge = 64000000000, hugePart = 1000000000;
    const auto published = options.catalog;
    const auto uvName = published.uvArchives[0].name;
    const auto archive = support.getChildFile ("_download/MuScriptor-models.zip");
    std::unique_ptr<LocalServer> server;
    std::unique_ptr<vd::EngineSetup> setup;

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        std::function<bool()> busy;
        std::function<void()> check;  // what stays for the next attempt
    };
    const Case cases[] = {
        { "uv archive never answered",
          [&]
          {
              server = std::make_unique<LocalServer> (remote, juce::StringArray { "--silent", "/" + uvName });
              env.set ("VD_UV_URL", server->base());
          },
          [&] { return ! server->requests().empty(); },
          [&] { EXPECT_FALSE (support.getChildFile ("uv/uv").exists()); } },
        { "MEDIUM part stops after 1000 bytes",
          [&]
          {
              server = std::make_unique<LocalServer> (remote.getChildFile ("medium"),
                                                      juce::StringArray { "--stall", "/" + published.mediumParts[0] + "=1000" });
              env.set ("VD_MODELS_URL", server->base());
          },
          [&] { return ! server->requests().empty(); },
          [&] { EXPECT_EQ (archive.getSize(), 1000); } },
        { "verifying a 64 GB MEDIUM archive",
          [&]
          {
              auto& c = options.catalog;
              c.mediumSize = huge;
              c.mediumPartSize = hugePart;
              c.mediumParts.clear();
              for (int i = 0; i < huge / hugePart; ++i)
                  c.mediumParts.add ("p" + juce::String (i));
              c.mediumSha256 = juce::String::repeatedString ("a", 64);
              ASSERT_TRUE (archive.getParentDirectory().createDirectory());
              ASSERT_TRUE (vdtest::makeSparseFile (archive, huge));
          },
          [&] { return setup->step.load() == 3 && setup->bytesDone.load() == huge; },
          [&] { EXPECT_EQ (archive.getSize(), huge); } },  // not judged damaged
    };
    for (auto& c : cases)
    {
        support.deleteRecursively();
        options.catalog = published;
        env.set ("VD_UV_URL", juce::URL (remote).toString (false));
        env.set ("VD_MODELS_URL", juce::URL (remote.getChildFile ("medium")).toString (false) + "/");
        c.arrange();
        setup = makeSetup();
        setup->start();
        ASSERT_TRUE (vdtest::pumpUntil (c.busy, 60000)) << c.what;
        juce::Thread::sleep (300);  // well inside the wait
        ASSERT_TRUE (setup->isThreadRunning()) << c.what;
        EXPECT_LT (vdtest::destroyTimed (setup), 4000.0) << c.what;
        c.check();
        server.reset();
    }
}

TEST_F (InstallerFixture, ACatalogWithoutPublishedValuesFailsBeforeAnythingIsMade)
{
    const auto published = options.catalog;
    struct Case
    {
        const char* what;
        std::function<void (vd::EngineCatalog&)> strip;
    };
    const Case cases[] = {
        { "the built-in catalog", [] (vd::EngineCatalog& c) { c = vd::EngineCatalog::builtIn(); } },
        { "uv archive without digest", [] (vd::EngineCatalog& c) { c.uvArchives[0].sha256 = {}; } },
        { "uv archive of size 0", [] (vd::EngineCatalog& c) { c.uvArchives[0].size = 0; } },
        { "MEDIUM archive without digest", [] (vd::EngineCatalog& c) { c.mediumSha256 = {}; } },
        { "MEDIUM archive of size 0", [] (vd::EngineCatalog& c) { c.mediumSize = 0; } },
    };
    for (auto& c : cases)
    {
        support.deleteRecursively();
        options.catalog = published;
        c.strip (options.catalog);
        auto setup = makeSetup();
        runToEnd (*setup);
        EXPECT_EQ (setup->getErrorText(), "THIS BUILD CANNOT DOWNLOAD THE ENGINE") << c.what;
        EXPECT_EQ (setup->state.load(), 3) << c.what;
        EXPECT_FALSE (support.exists()) << c.what;  // not even the log
        EXPECT_FALSE (vd::EngineSetup::started (support)) << c.what;
        EXPECT_FALSE (uvLog.exists()) << c.what;
    }

    // What is already installed needs no published values: uv and the MEDIUM model in place, the
    // rest installs as ever.
    support.deleteRecursively();
    auto uv = support.getChildFile ("uv/uv");
    ASSERT_TRUE (uv.getParentDirectory().createDirectory());
    ASSERT_TRUE (vdtest::fixture ("fake_uv.py").copyFileTo (uv));
    ASSERT_TRUE (uv.setExecutePermission (true));
    auto model = support.getChildFile ("models/medium/model.safetensors");
    ASSERT_TRUE (model.getParentDirectory().createDirectory());
    ASSERT_TRUE (model.replaceWithData (weights.getData(), weights.getSize()));
    options.catalog = published;
    options.catalog.uvArchives[0].sha256 = {};
    options.catalog.mediumSha256 = {};
    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->state.load(), 2) << setup->getErrorText();
}

TEST_F (InstallerFixture, PackageInstallCommandLine)
{
    EXPECT_EQ (vd::EngineCatalog::builtIn().torchBackend, platformTorchBackend.fromLastOccurrenceOf (" ", false, false));

    struct Case
    {
        const char* name;
        const char* torchBackend;
        juce::StringArray options;  // between the interpreter and the package
    };
    const Case cases[] = {
        { "no backend: the plain command (macOS)", "", { "--only-binary", ":all:" } },
        { "a backend (Linux)", "auto", { "--only-binary", ":all:", "--torch-backend", "auto" } },
    };
    env.set ("FAKE_UV_PIP", "fail");  // the run ends right after the call
    for (auto& c : cases)
    {
        support.deleteRecursively();
        uvLog.deleteFile();
        options.catalog.torchBackend = c.torchBackend;
        auto setup = makeSetup();
        runToEnd (*setup);

        auto uv = support.getChildFile ("uv/uv");
        auto python = support.getChildFile ("venv/bin/python");
        juce::StringArray expected { path (uv), "pip", "install", "--python", path (python) };
        expected.addArray (c.options);
        expected.add ("muscriptor==0.4.0");
        EXPECT_EQ (vd::EngineSetup::packageInstallCommand (uv, python, options.catalog), expected) << c.name;

        // What the tool received, and the log's line for it.
        ASSERT_EQ (uvCalls().size(), 2) << c.name;
        auto received = expected;
        received.remove (0);
        EXPECT_EQ (uvCalls()[1], received.joinIntoString (" ")) << c.name;
        EXPECT_TRUE (logTexts().contains ("$ " + expected.joinIntoString (" "))) << c.name;
    }
}

TEST_F (InstallerFixture, AnInstallHeldByAnotherProcessStartsNothingUntilItsHolderDies)
{
    // Another host's installer holds the folder; it is killed (kill -9) later, and the system
    // releases its lock with it.
    vdtest::LockHolder other (support.getChildFile (vd::SupportFolderLock::installName));
    ASSERT_TRUE (other.holds());
    auto logBefore = support.getChildFile ("install-log.txt");
    const auto earlier = vd::EngineSetup::logLine (juce::Time (2026, 0, 2, 3, 4, 5), "the other installer's line");
    ASSERT_TRUE (logBefore.replaceWithText (earlier, false, false, "\n"));

    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "ALREADY INSTALLING IN ANOTHER VARDELLO");
    EXPECT_EQ (setup->state.load(), 3);
    EXPECT_TRUE (setup->changed.load());
    EXPECT_EQ (logBefore.loadFileAsString(), earlier);
    EXPECT_FALSE (support.getChildFile ("_download").exists());
    EXPECT_FALSE (support.getChildFile ("uv").exists());
    EXPECT_TRUE (uvCalls().isEmpty());

    other.die();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "");
    EXPECT_EQ (setup->state.load(), 2);
    // The log was appended to, never rewritten from its start.
    EXPECT_TRUE (logBefore.loadFileAsString().startsWith (earlier));
    EXPECT_EQ (logTexts()[logTexts().size() - 1], "DONE");
}

#if defined(__linux__)
namespace
{
/** The installer of another host: this test program as a process of its own, running
    SharedFolderInstaller.InstallsIntoTheGivenFolder once the barrier file appears. */
class SharedFolderInstaller : public InstallerFixture
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("VD_HELPER_SUPPORT", {}).isEmpty())
            GTEST_SKIP() << "only as the helper process of the two-process installer tests";
        InstallerFixture::SetUp();
    }
};
} // namespace

TEST_F (SharedFolderInstaller, InstallsIntoTheGivenFolder)
{
    auto value = [] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); };
    const juce::File shared (value ("VD_HELPER_SUPPORT")), barrier (value ("VD_HELPER_BARRIER"));
    env.set ("VD_SUPPORT_DIR", shared.getFullPathName());
    env.set ("FAKE_UV_PIP", value ("VD_HELPER_UV_PIP"));
    options.supportDir = shared;
    ASSERT_TRUE (vdtest::pumpUntil ([&] { return barrier.exists(); }, 60000));
    auto setup = makeSetup();
    runToEnd (*setup);
    if (auto result = value ("VD_HELPER_RESULT"); result.isNotEmpty())
    {
        juce::TemporaryFile aside { juce::File (result) };
        aside.getFile().replaceWithText (juce::String (setup->state.load()) + " " + setup->getErrorText());
        aside.overwriteTargetFileWithTemporary();
    }
}

namespace
{
/** Starts another host's installer (SharedFolderInstaller) on the support folder; its package
    install behaves as FAKE_UV_PIP = uvPip; with a result file, its end is written there. */
bool startOtherInstaller (vd::ChildProcessGroup& process, const juce::File& support, const juce::File& barrier,
                          const juce::String& uvPip, const juce::File& result = {})
{
    vdtest::ScopedEnv helperEnv;
    helperEnv.set ("VD_HELPER_SUPPORT", support.getFullPathName());
    helperEnv.set ("VD_HELPER_BARRIER", barrier.getFullPathName());
    helperEnv.set ("VD_HELPER_UV_PIP", uvPip);
    helperEnv.set ("VD_HELPER_RESULT", result.getFullPathName());
    auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return process.start ({ self.getFullPathName(), "--gtest_filter=SharedFolderInstaller.*" });
}
} // namespace

TEST_F (InstallerFixture, TwoInstallersStartedAtOnceInOneFolderLeaveOneCompleteEngine)
{
    // Two hosts start an installation into one support folder at the same moment (a barrier
    // file releases both). The second either finds the folder's lock held and starts nothing,
    // or comes after the first has finished; the engine ends complete, its log whole.
    auto barrier = tmp.child ("go");
    vd::ChildProcessGroup first, second;
    ASSERT_TRUE (startOtherInstaller (first, support, barrier, "ok", tmp.child ("first.result")));
    ASSERT_TRUE (startOtherInstaller (second, support, barrier, "ok", tmp.child ("second.result")));
    ASSERT_TRUE (barrier.create());
    ASSERT_TRUE (first.waitForProcessToFinish (300000));
    ASSERT_TRUE (second.waitForProcessToFinish (300000));

    juce::StringArray outcomes { tmp.child ("first.result").loadFileAsString(),
                                 tmp.child ("second.result").loadFileAsString() };
    for (auto& o : outcomes)
        EXPECT_TRUE (o == "2 " || o == "3 ALREADY INSTALLING IN ANOTHER VARDELLO") << o;
    EXPECT_TRUE (outcomes.contains ("2 "));
    juce::MemoryBlock installed;
    support.getChildFile ("models/medium/model.safetensors").loadFileAsData (installed);
    EXPECT_EQ (installed, weights);
    EXPECT_FALSE (support.getChildFile ("models/medium.partial").exists());
    EXPECT_FALSE (support.getChildFile ("_download").exists());
    EXPECT_TRUE (logTexts().contains ("DONE"));  // and every line whole, with its time stamp
}

TEST_F (InstallerFixture, AnInstallerKilledDuringThePackageInstallTakesItsToolsAlongAndFreesTheFolder)
{
    // Another host installs into this support folder; its package install (a uv whose own child
    // keeps running) is under way when that host is killed (kill -9).
    auto barrier = tmp.child ("go");
    ASSERT_TRUE (barrier.create());
    vd::ChildProcessGroup other;
    ASSERT_TRUE (startOtherInstaller (other, support, barrier, "hang"));
    const auto pipCommand = "pip install --python " + support.getChildFile ("venv/bin/python").getFullPathName();
    juce::Array<int> tools;
    ASSERT_TRUE (vdtest::pumpUntil (
        [&]
        {
            auto uv = vdtest::processesRunning (pipCommand);
            if (uv.size() != 1)
                return false;
            tools = vdtest::groupMembers (uv[0]);  // uv leads a group of its own
            return tools.size() >= 2;              // uv and the child it waits for
        },
        60000));

    // While the other installer runs, this one starts nothing.
    auto setup = makeSetup();
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "ALREADY INSTALLING IN ANOTHER VARDELLO");
    EXPECT_TRUE (uvCalls().isEmpty());

    other.kill();
    ASSERT_TRUE (other.waitForProcessToFinish (-1));
    for (auto pid : tools)
    {
        EXPECT_TRUE (vdtest::pumpUntil ([pid] { return vdtest::processGone (pid); }, 30000)) << pid;
        if (! vdtest::processGone (pid))
            ::kill (pid, SIGKILL);
    }

    // The next install continues from what the killed one left, alone in the folder.
    runToEnd (*setup);
    EXPECT_EQ (setup->getErrorText(), "");
    EXPECT_EQ (setup->state.load(), 2);
    juce::MemoryBlock installed;
    support.getChildFile ("models/medium/model.safetensors").loadFileAsData (installed);
    EXPECT_EQ (installed, weights);
    EXPECT_EQ (logTexts()[logTexts().size() - 1], "DONE");  // every line whole, with its time stamp
}
#endif
