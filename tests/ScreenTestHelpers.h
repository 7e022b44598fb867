#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vdtest
{
// Its own inline namespace: the set-up fixtures have another ScopedEnv, and two classes of one
// name in one program break the one-definition rule (the linker keeps one destructor for both).
inline namespace screen
{
/** Sets (or with nullptr unsets) an environment variable for the life of the object. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value) : key (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnv()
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
} // namespace screen

/** A fresh home folder (machine-wide preferences) and support folder (no engine installed) for
    the screen, removed afterwards. Build it before any screen so the shared preferences open here. */
struct ScreenSandbox
{
    juce::TemporaryFile folder { "vd_screen" };
    juce::File home = folder.getFile().getChildFile ("home");
    juce::File support = folder.getFile().getChildFile ("support");
    bool made = home.createDirectory().wasOk() && support.createDirectory().wasOk();
    ScopedEnv homeEnv { "HOME", home.getFullPathName().toRawUTF8() };
    ScopedEnv supportEnv { "VD_SUPPORT_DIR", support.getFullPathName().toRawUTF8() };
    ScopedEnv ecoEnv { "VD_ECO", nullptr };
    ScopedEnv forceEnv { "VD_CRT_FORCE", nullptr };
    ScopedEnv colorsEnv { "VD_COLORS", nullptr };
    ScopedEnv eggEnv { "VD_EGG", "2d" };

    ~ScreenSandbox() { folder.getFile().deleteRecursively(); }
};
} // namespace vdtest
