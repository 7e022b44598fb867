/*
 * Checks how EngineJob derives its paths and its installed and has-models answers from environment
 * variables and the file system. Each test sets the variables through ScopedEnv before it calls
 * EngineJob, and the tests that need files build them under a TempDir. The tables name each case
 * in `what`, which is printed when an expectation fails.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/EngineJob.h"
#include "tests/JucePrinters.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

using vdtest::ScopedEnv;

namespace
{
// The parent folders come first because replaceWithText does not create them. The text is a
// placeholder: the tests depend on a regular file being there, not on its content.
void makeFile (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("weights");
}

// Makes `link` point to `target`. The target need not exist, which is how the dangling cases are
// built.
void makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    target.createSymbolicLink (link, true);
}

// Relative to a case's root, and inside the "hf" folder that most cases use as HF_HOME. A snapshot
// is a folder below this one, with model.safetensors directly in it.
const char* snapshots = "hf/hub/models--MuScriptor--muscriptor-medium/snapshots";
} // namespace

TEST (EnginePaths, SupportDirFromTheEnvironmentOrTheHomeFolder)
{
    vdtest::TempDir root { "vd_paths" };
    // HOME is redirected so that the fallback has a known value. Only paths are compared, so the
    // Library folder is never created.
    ScopedEnv home ("HOME", root.path().getFullPathName().toStdString());
    const auto fallback = root.child ("Library/Application Support/ZAMP/Vardello");
    struct Case
    {
        const char* what;
        std::optional<std::string> value;
        juce::File expected;
    };
    const Case cases[] = {
        {"set", "/opt/vardello-support", juce::File ("/opt/vardello-support")},
        {"unset", std::nullopt, fallback},
        {"empty counts as unset", "", fallback},
    };
    for (auto& c : cases)
    {
        ScopedEnv support ("VD_SUPPORT_DIR", c.value);
        EXPECT_EQ (EngineJob::supportDir(), c.expected) << c.what;
    }
}

TEST (EnginePaths, InterpreterAndScript)
{
    ScopedEnv support ("VD_SUPPORT_DIR", "/opt/vs");
    struct Case
    {
        const char* what;
        std::optional<std::string> python, engine;
        const char* expectedPython;
        const char* expectedEngine;
    };
    const Case cases[] = {
        {"defaults in the support folder", std::nullopt, std::nullopt, "/opt/vs/venv/bin/python",
         "/opt/vs/vd_engine.py"},
        {"empty values count as unset", "", "", "/opt/vs/venv/bin/python", "/opt/vs/vd_engine.py"},
        {"overrides", "/usr/bin/python3", "/src/vd_engine.py", "/usr/bin/python3", "/src/vd_engine.py"},
    };
    for (auto& c : cases)
    {
        ScopedEnv python ("VD_PYTHON", c.python), engine ("VD_ENGINE", c.engine);
        EXPECT_EQ (EngineJob::pythonExe(), juce::File (c.expectedPython)) << c.what;
        EXPECT_EQ (EngineJob::engineScript(), juce::File (c.expectedEngine)) << c.what;
    }
}

TEST (EnginePaths, IsInstalledNeedsBothFiles)
{
    vdtest::TempDir root { "vd_paths" };
    ScopedEnv support ("VD_SUPPORT_DIR", root.path().getFullPathName().toStdString());
    // Both overrides are unset, since a value inherited from the shell that runs the tests would
    // point the check away from the files made here.
    ScopedEnv python ("VD_PYTHON", std::nullopt), engine ("VD_ENGINE", std::nullopt);
    const auto py = root.child ("venv/bin/python"), script = root.child ("vd_engine.py");

    EXPECT_FALSE (EngineJob::isInstalled());
    makeFile (py);
    EXPECT_FALSE (EngineJob::isInstalled());
    // The interpreter is already in place, so the script path alone decides this answer. A check
    // for mere existence would accept the folder.
    script.createDirectory();
    EXPECT_FALSE (EngineJob::isInstalled()) << "a folder is not a script";
    script.deleteRecursively();
    makeFile (script);
    EXPECT_TRUE (EngineJob::isInstalled());
}

TEST (EnginePaths, HasModels)
{
    struct Case
    {
        const char* what;
        std::function<void (const vdtest::TempDir&)> setup;
        std::optional<std::string> hfHome; // relative to the root; nullopt: unset
        bool expected;
    };
    const Case cases[] = {
        {"nothing anywhere", [] (const vdtest::TempDir&) {}, "hf", false},
        {"MEDIUM in the support folder",
         [] (const vdtest::TempDir& r) { makeFile (r.child ("support/models/medium/model.safetensors")); }, "hf", true},
        {"a folder where the weights should be",
         [] (const vdtest::TempDir& r) { r.child ("support/models/medium/model.safetensors").createDirectory(); }, "hf",
         false},
        {"a cache snapshot holding the weights",
         [] (const vdtest::TempDir& r) { makeFile (r.child (snapshots).getChildFile ("abc123/model.safetensors")); }, "hf",
         true},
        {"a snapshot link pointing to a blob",
         [] (const vdtest::TempDir& r)
         {
             // The weights are reached through a link to a file in blobs, so the check has to
             // follow links and not only accept regular files.
             makeFile (r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/f00d"));
             makeLink (r.child (snapshots).getChildFile ("abc123/model.safetensors"),
                       r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/f00d"));
         },
         "hf", true},
        {"a dangling snapshot link",
         [] (const vdtest::TempDir& r)
         {
             // The same link as in the case before, but nothing is created at blobs/gone: a link
             // whose target is absent does not count as weights.
             makeLink (r.child (snapshots).getChildFile ("abc123/model.safetensors"),
                       r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/gone"));
         },
         "hf", false},
        {"a dangling link next to a good snapshot",
         [] (const vdtest::TempDir& r)
         {
             // One broken snapshot must not end the search: bbb still holds real weights,
             // whichever of the two folders is visited first.
             makeLink (r.child (snapshots).getChildFile ("aaa/model.safetensors"), r.child ("nowhere"));
             makeFile (r.child (snapshots).getChildFile ("bbb/model.safetensors"));
         },
         "hf", true},
        {"a snapshot folder that is a link",
         [] (const vdtest::TempDir& r)
         {
             // Here the link is the snapshot folder itself and the weights inside are a regular
             // file, so a search that skips linked folders would miss them.
             makeFile (r.child ("elsewhere/snap/model.safetensors"));
             makeLink (r.child (snapshots).getChildFile ("abc123"), r.child ("elsewhere/snap"));
         },
         "hf", true},
        {"weights deeper than a snapshot",
         [] (const vdtest::TempDir& r) { makeFile (r.child (snapshots).getChildFile ("abc123/sub/model.safetensors")); }, "hf",
         false},
        {"another model's cache",
         [] (const vdtest::TempDir& r)
         { makeFile (r.child ("hf/hub/models--MuScriptor--muscriptor-large/snapshots/abc/model.safetensors")); },
         "hf", false},
        {"HF_HOME unset: the home folder's cache",
         [] (const vdtest::TempDir& r)
         {
             makeFile (r.child (
                 "home/.cache/huggingface/hub/models--MuScriptor--muscriptor-medium/snapshots/abc/model.safetensors"));
         },
         std::nullopt, true},
        {"HF_HOME empty: the home folder's cache",
         [] (const vdtest::TempDir& r)
         {
             makeFile (r.child (
                 "home/.cache/huggingface/hub/models--MuScriptor--muscriptor-medium/snapshots/abc/model.safetensors"));
         },
         "", true},
        {"HF_HOME set: the home folder's cache is not looked at",
         [] (const vdtest::TempDir& r)
         {
             // The same file as in the two cases above, but HF_HOME now names <root>/hf, where
             // nothing exists. An answer of true would mean that the home cache is consulted as
             // well.
             makeFile (r.child (
                 "home/.cache/huggingface/hub/models--MuScriptor--muscriptor-medium/snapshots/abc/model.safetensors"));
         },
         "hf", false},
    };
    for (auto& c : cases)
    {
        // A fresh root for each case, so weights left by an earlier case cannot turn a later
        // expected false into true.
        vdtest::TempDir root { "vd_paths" };
        // Home and support folder both move under the root, which keeps models installed on the
        // machine running the tests out of the answer.
        ScopedEnv home ("HOME", root.child ("home").getFullPathName().toStdString());
        ScopedEnv support ("VD_SUPPORT_DIR", root.child ("support").getFullPathName().toStdString());
        std::optional<std::string> hf;
        // Keeps three states apart: nullopt leaves `hf` without a value, so HF_HOME is unset; ""
        // sets it to an empty text; "hf" becomes the full path <root>/hf. The empty text is tested
        // first so that it is not turned into a path under the root.
        if (c.hfHome)
            hf = c.hfHome->empty() ? std::string() : root.child (c.hfHome->c_str()).getFullPathName().toStdString();
        ScopedEnv hfHome ("HF_HOME", hf);
        root.child ("home").createDirectory();
        c.setup (root);
        EXPECT_EQ (EngineJob::hasModels(), c.expected) << c.what;
    }
}
