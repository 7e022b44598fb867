/*
 * Checks how the engine's folders, interpreter, script and model weights are located from
 * environment variables and from files on disk. Tests that look at the disk build a small tree in
 * a temporary folder and point the variables at it, so an installation on the machine running them
 * does not decide the result. Most tests are tables of cases, with the environment set inside the
 * loop by objects that restore it before the next case. The rules are also checked through
 * functions that take their variables as arguments, apart from the process's environment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/engine/EngineJob.h"
#include "tests/JucePrinters.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

using vdtest::ScopedEnv;

namespace
{
// The content does not matter to the checks, which ask for a file at the right place; the parent
// folders are created on the way.
void makeFile (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("weights");
}

// The call is made on the target and receives the link to create. The target need not exist, which
// is how the dangling links below are made.
void makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    target.createSymbolicLink (link, true);
}

// Relative to a test's root, and below "hf" because HasModels sets HF_HOME to that folder, whose
// hub cache is "hf/hub".
const char* snapshots = "hf/hub/models--MuScriptor--muscriptor-medium/snapshots";
} // namespace

TEST (EnginePaths, SupportDirFromTheEnvironmentOrTheHomeFolder)
{
    vdtest::TempDir root { "vd_paths" };
    ScopedEnv home ("HOME", root.path().getFullPathName().toStdString());
    // On Linux this variable would move the fallback away from the home folder, so it must be
    // absent whatever the machine has set.
    ScopedEnv data ("XDG_DATA_HOME", std::nullopt);
#if JUCE_MAC
    const auto fallback = root.child ("Library/Application Support/ZAMP/Vardello");
#else
    const auto fallback = root.child (".local/share/ZAMP/Vardello");
#endif
    struct Case
    {
        const char* what;
        std::optional<std::string> value;
        juce::File expected;
    };
    // No value at all and an empty value are separate cases: the first removes the variable, the
    // second sets it to nothing, and both must lead to the fallback.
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

#if JUCE_LINUX
// The earlier folder is chosen only when it holds venv/bin/python and the new place does not.
// Otherwise the result is the new place, which is below XDG_DATA_HOME if that is an absolute path
// and below .local/share in the home folder if not.
TEST (EnginePaths, OnLinuxTheSupportFolderFollowsXdgDataHome)
{
    vdtest::TempDir root { "vd_paths" };
    const auto home = root.child ("home");
    const auto standard = home.getChildFile (".local/share/ZAMP/Vardello");
    const auto earlier = home.getChildFile ("Library/Application Support/ZAMP/Vardello");
    const auto xdg = root.child ("xdg");
    struct Case
    {
        const char* what;
        juce::String xdgDataHome;
        std::vector<const char*> pythons; // installations present, relative to the root
        juce::File expected;
    };
    const Case cases[] = {
        { "unset or empty", "", {}, standard },
        { "an absolute path", xdg.getFullPathName(), {}, xdg.getChildFile ("ZAMP/Vardello") },
        { "a relative path is ignored", "share", {}, standard },
        { "so is one from the home folder's tilde", "~/share", {}, standard },
        { "an installation at the earlier place stays in use",
          "", { "home/Library/Application Support/ZAMP/Vardello/venv/bin/python" }, earlier },
        { "... also when XDG_DATA_HOME names another place",
          xdg.getFullPathName(), { "home/Library/Application Support/ZAMP/Vardello/venv/bin/python" }, earlier },
        { "one at the new place wins over it",
          "", { "home/Library/Application Support/ZAMP/Vardello/venv/bin/python",
                "home/.local/share/ZAMP/Vardello/venv/bin/python" }, standard },
        { "an earlier folder without an installation is not one",
          "", { "home/Library/Application Support/ZAMP/Vardello/venv/bin" }, standard },
    };
    for (const auto& c : cases)
    {
        // Installations of the previous case would otherwise still be found and change the choice.
        home.deleteRecursively();
        home.createDirectory();
        for (auto* python : c.pythons)
        {
            // The last case names only the bin folder, so it is made as a folder without an
            // interpreter in it.
            if (juce::String (python).endsWith ("/python"))
                makeFile (root.child (python));
            else
                root.child (python).createDirectory();
        }
        // The lookup is handed in, so these cases leave the process's environment alone. It
        // answers with an empty string for every other name, and unset and empty look the same
        // through it.
        const auto env = [&c] (const char* name) { return juce::String (name) == "XDG_DATA_HOME" ? c.xdgDataHome : juce::String(); };
        EXPECT_EQ (EngineJob::supportDirFor (home, env), c.expected) << c.what;
    }

    // VD_SUPPORT_DIR still comes first.
    ScopedEnv env;
    env.set ("HOME", home.getFullPathName());
    env.set ("XDG_DATA_HOME", xdg.getFullPathName());
    env.set ("VD_SUPPORT_DIR", "/opt/vs");
    EXPECT_EQ (EngineJob::supportDir(), juce::File ("/opt/vs"));
    env.unset ("VD_SUPPORT_DIR");
    // Clears what the last case left in the home folder, so that only XDG_DATA_HOME can decide the
    // result below.
    home.deleteRecursively();
    EXPECT_EQ (EngineJob::supportDir(), xdg.getChildFile ("ZAMP/Vardello")) << "from the process's environment";
}
#endif

// Only paths are compared here, so none of these files has to exist.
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
    // Each override replaces its path entirely; it is not taken relative to the support folder.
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

// Adds one piece at a time, so each check differs from the previous one by a single change on
// disk.
TEST (EnginePaths, IsInstalledNeedsBothFiles)
{
    vdtest::TempDir root { "vd_paths" };
    ScopedEnv support ("VD_SUPPORT_DIR", root.path().getFullPathName().toStdString());
    // Overrides from the surrounding environment would send the check past the tree built here.
    ScopedEnv python ("VD_PYTHON", std::nullopt), engine ("VD_ENGINE", std::nullopt);
    const auto py = root.child ("venv/bin/python"), script = root.child ("vd_engine.py");

    EXPECT_FALSE (EngineJob::isInstalled());
    makeFile (py);
    EXPECT_FALSE (EngineJob::isInstalled());
    script.createDirectory();
    EXPECT_FALSE (EngineJob::isInstalled()) << "a folder is not a script";
    // The folder has to go first, since a file cannot be written under the same name.
    script.deleteRecursively();
    makeFile (script);
    EXPECT_TRUE (EngineJob::isInstalled());
}

// Weights count when model.safetensors can be reached as a file, either in the support folder or
// directly inside a snapshot of the medium model. Links are followed, so the same layout passes or
// fails depending on whether the link's target exists.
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
             // Mirrors the layout of the Hugging Face cache, where snapshot entries are links to
             // files in the blobs folder.
             makeFile (r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/f00d"));
             makeLink (r.child (snapshots).getChildFile ("abc123/model.safetensors"),
                       r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/f00d"));
         },
         "hf", true},
        {"a dangling snapshot link",
         [] (const vdtest::TempDir& r)
         {
             makeLink (r.child (snapshots).getChildFile ("abc123/model.safetensors"),
                       r.child ("hf/hub/models--MuScriptor--muscriptor-medium/blobs/gone"));
         },
         "hf", false},
        {"a dangling link next to a good snapshot",
         [] (const vdtest::TempDir& r)
         {
             // One broken snapshot must not end the search: the good one beside it still has to be
             // found.
             makeLink (r.child (snapshots).getChildFile ("aaa/model.safetensors"), r.child ("nowhere"));
             makeFile (r.child (snapshots).getChildFile ("bbb/model.safetensors"));
         },
         "hf", true},
        {"a snapshot folder that is a link",
         [] (const vdtest::TempDir& r)
         {
             // Here the snapshot folder itself is the link, so the search must enter linked
             // folders and not only accept linked files.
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
    };
    for (auto& c : cases)
    {
        // A new root for each case, so that weights made by one case cannot satisfy the next.
        vdtest::TempDir root { "vd_paths" };
        ScopedEnv home ("HOME", root.child ("home").getFullPathName().toStdString());
        ScopedEnv support ("VD_SUPPORT_DIR", root.child ("support").getFullPathName().toStdString());
        std::optional<std::string> hf;
        // An empty value is passed on as empty; joined to the root it would have named the root
        // folder itself.
        if (c.hfHome)
            hf = c.hfHome->empty() ? std::string() : root.child (c.hfHome->c_str()).getFullPathName().toStdString();
        ScopedEnv hfHome ("HF_HOME", hf);
        // HF_HUB_CACHE takes precedence over HF_HOME, so a value from the surrounding environment
        // would hide the tree built by the case.
        ScopedEnv hubCache ("HF_HUB_CACHE", std::nullopt), xdg ("XDG_CACHE_HOME", std::nullopt);
        root.child ("home").createDirectory();
        c.setup (root);
        EXPECT_EQ (EngineJob::hasModels(), c.expected) << c.what;
    }
}

// Works on path text alone, with the variables and the home folder passed in, so nothing is read
// from the disk or the environment.
TEST (EnginePaths, HubCacheRule)
{
    const juce::File home ("/home/ann");
    struct Case
    {
        const char* what;
        EngineJob::HubVariables variables; // HF_HUB_CACHE, HF_HOME, XDG_CACHE_HOME
        const char* expected;
    };
    // What is appended depends on the variable: HF_HUB_CACHE is used as it stands, HF_HOME gains
    // "hub", and XDG_CACHE_HOME gains "huggingface/hub". With /hf and /xdg both set, the result is
    // /hf/hub.
    const Case cases[] = {
        {"none set: the home folder", {}, "/home/ann/.cache/huggingface/hub"},
        {"XDG_CACHE_HOME", {"", "", "/xdg"}, "/xdg/huggingface/hub"},
        {"HF_HOME before XDG_CACHE_HOME", {"", "/hf", "/xdg"}, "/hf/hub"},
        {"HF_HUB_CACHE before the others", {"/cache", "/hf", "/xdg"}, "/cache"},
        {"HF_HUB_CACHE alone", {"/cache", "", ""}, "/cache"},
    };
    for (auto& c : cases)
        EXPECT_EQ (EngineJob::hubCacheFor (c.variables, home).getFullPathName(), juce::String (c.expected)) << c.what;
}

// Puts the weights in one place at a time and tries each place with each setting, 7 times 4
// combinations. Models are found only where the two agree, so there is no falling back to another
// cache when the chosen one is empty.
TEST (EnginePaths, ModelsAreFoundInTheHubCacheOfTheEnvironmentOnly)
{
    // Every place a hub cache can be, relative to the test's root folder.
    const char* places[] = { "cache", "hf/hub", "xdg/huggingface/hub", "home/.cache/huggingface/hub" };
    struct Case
    {
        const char* what;
        std::optional<std::string> hubCache, hfHome, xdgCacheHome; // folders under the root; "" empty
        const char* expected;
    };
    const Case cases[] = {
        {"none set", std::nullopt, std::nullopt, std::nullopt, "home/.cache/huggingface/hub"},
        {"all empty count as unset", "", "", "", "home/.cache/huggingface/hub"},
        {"XDG_CACHE_HOME", std::nullopt, std::nullopt, "xdg", "xdg/huggingface/hub"},
        {"XDG_CACHE_HOME, the others empty", "", "", "xdg", "xdg/huggingface/hub"},
        {"HF_HOME before XDG_CACHE_HOME", std::nullopt, "hf", "xdg", "hf/hub"},
        {"HF_HOME, HF_HUB_CACHE empty", "", "hf", std::nullopt, "hf/hub"},
        {"HF_HUB_CACHE before the others", "cache", "hf", "xdg", "cache"},
    };
    for (auto& c : cases)
        for (auto* place : places)
        {
            vdtest::TempDir root { "vd_paths" };
            // Keeps the difference between unset and empty, which the cases rely on, and turns
            // only real names into absolute paths below the root.
            const auto under = [&root] (const std::optional<std::string>& v) -> std::optional<std::string>
            {
                if (! v || v->empty())
                    return v;
                return root.child (v->c_str()).getFullPathName().toStdString();
            };
            ScopedEnv env;
            env.set ("HOME", root.child ("home").getFullPathName());
            // This folder is never created, so weights in the support folder cannot make the
            // result true.
            env.set ("VD_SUPPORT_DIR", root.child ("support").getFullPathName());
            for (auto [name, value] : { std::pair { "HF_HUB_CACHE", c.hubCache }, std::pair { "HF_HOME", c.hfHome },
                                        std::pair { "XDG_CACHE_HOME", c.xdgCacheHome } })
            {
                auto v = under (value);
                // An absent value must reach set as absent, not as an empty string, or the unset
                // cases would repeat the empty ones.
                env.set (name, v ? std::optional<juce::String> (juce::String (*v)) : std::nullopt);
            }
            makeFile (root.child (place).getChildFile (
                "models--MuScriptor--muscriptor-medium/snapshots/abc/model.safetensors"));
            // With HF_HOME and XDG_CACHE_HOME both set, only weights in "hf/hub" count; those in
            // "xdg/huggingface/hub" must be ignored.
            const bool expected = juce::String (place) == c.expected;
            EXPECT_EQ (EngineJob::hasModels(), expected) << c.what << ", weights in " << place;
            EXPECT_EQ (EngineJob::hubCache(), root.child (c.expected)) << c.what;
        }
}
