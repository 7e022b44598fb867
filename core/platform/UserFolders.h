#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// Where this system keeps a user's application data and settings. UserFolders_mac.cpp answers on
// macOS, UserFolders_linux.cpp elsewhere. The answers depend on the home folder and the
// environment only, both given, so tests choose them; any thread.
namespace vd::platform
{
/** The value of an environment variable; empty when unset. */
using EnvironmentLookup = std::function<juce::String (const char* name)>;

/** The process's own environment. */
juce::String processEnvironment (const char* name);

/** The folder under which applications keep large per-user data (the engine, its models):
    ~/Library/Application Support on macOS; $XDG_DATA_HOME, or ~/.local/share when that is unset,
    empty or not an absolute path, on Linux. */
juce::File userDataFolder (const juce::File& home, const EnvironmentLookup& environment);

/** The folder under which applications keep per-user settings: ~/Library/Application Support on
    macOS; $XDG_CONFIG_HOME, or ~/.config under the same rule, on Linux. */
juce::File userSettingsFolder (const juce::File& home, const EnvironmentLookup& environment);

/** Where earlier releases kept large data when that was elsewhere (Linux: ~/Library/Application
    Support, the macOS place); nothing when it never moved. An installation found there stays
    where it is: its Python environment names its own path and cannot be moved. */
std::optional<juce::File> earlierUserDataFolder (const juce::File& home);

/** Where earlier releases kept settings when that was elsewhere (Linux: the home folder itself);
    nothing when it never moved. */
std::optional<juce::File> earlierUserSettingsFolder (const juce::File& home);
} // namespace vd::platform
