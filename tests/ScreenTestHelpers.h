#pragma once

#include <juce_core/juce_core.h>

#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace vdtest
{
/** A fresh home folder (machine-wide preferences) and support folder (no engine installed) for
    the screen, removed afterwards. Build it before any screen so the shared preferences open here. */
struct ScreenSandbox
{
    TempDir folder { "vd_screen" };
    juce::File home = folder.child ("home");
    juce::File support = folder.child ("support");
    bool made = home.createDirectory().wasOk() && support.createDirectory().wasOk();
    ScopedEnv env;

    ScreenSandbox()
    {
        env.set ("HOME", home.getFullPathName());
        env.set ("VD_SUPPORT_DIR", support.getFullPathName());
        // The model cache in the sandbox's home folder, whatever this machine's settings.
        for (auto* name : { "HF_HUB_CACHE", "HF_HOME", "XDG_CACHE_HOME" })
            env.unset (name);
        // The settings file and the support folder in the sandbox's home folder too.
        env.unset ("XDG_CONFIG_HOME");
        env.unset ("XDG_DATA_HOME");
        env.unset ("VD_ECO");
        env.unset ("VD_CRT_FORCE");
        env.unset ("VD_COLORS");
        env.set ("VD_EGG", "2d");
        // No fetch from the maker's site: an address that fails at once.
        env.set ("VD_UPDATE_URL", "file:///nonexistent/versions.json");
    }
};
} // namespace vdtest
