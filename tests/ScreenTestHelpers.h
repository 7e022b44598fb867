#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vdtest
{
/** Sets (or with nullptr unsets) an environment variable for the life of the object. */
class ScopedEnvVar
{
public:
    ScopedEnvVar (const char* name, const char* value) : key (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnvVar()
    {
        if (previous)
            ::setenv (key.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (key.c_str());
    }

private:
    std::string key;
    std::optional<std::string> previous;
};

/** A fresh home folder (machine-wide preferences) and support folder (no engine installed) for
    the screen, removed afterwards. Build it before any screen so the shared preferences open here. */
struct ScreenSandbox
{
    juce::TemporaryFile folder { "vd_screen" };
    juce::File home = folder.getFile().getChildFile ("home");
    juce::File support = folder.getFile().getChildFile ("support");
    bool made = home.createDirectory().wasOk() && support.createDirectory().wasOk();
    ScopedEnvVar homeEnv { "HOME", home.getFullPathName().toRawUTF8() };
    ScopedEnvVar supportEnv { "VD_SUPPORT_DIR", support.getFullPathName().toRawUTF8() };
    ScopedEnvVar ecoEnv { "VD_ECO", nullptr };
    ScopedEnvVar forceEnv { "VD_CRT_FORCE", nullptr };
    ScopedEnvVar colorsEnv { "VD_COLORS", nullptr };
    ScopedEnvVar eggEnv { "VD_EGG", "2d" };
    // No fetch from the maker's site: an address that fails at once.
    ScopedEnvVar updateEnv { "VD_UPDATE_URL", "file:///nonexistent/versions.json" };

    ~ScreenSandbox() { folder.getFile().deleteRecursively(); }
};
} // namespace vdtest
