#include "core/platform/UserFolders.h"

namespace vd::platform
{
namespace
{
    // The XDG base directory rule: a variable that is unset, empty or relative is ignored. Only a
    // leading "/" makes a path absolute there; the framework would also take "~" as one.
    juce::File xdgFolder (const EnvironmentLookup& environment, const char* name, const juce::File& fallback)
    {
        const auto value = environment (name);
        return value.startsWithChar ('/') ? juce::File (value) : fallback;
    }
} // namespace

juce::File userDataFolder (const juce::File& home, const EnvironmentLookup& environment)
{
    return xdgFolder (environment, "XDG_DATA_HOME", home.getChildFile (".local/share"));
}

juce::File userSettingsFolder (const juce::File& home, const EnvironmentLookup& environment)
{
    return xdgFolder (environment, "XDG_CONFIG_HOME", home.getChildFile (".config"));
}

std::optional<juce::File> earlierUserDataFolder (const juce::File& home)
{
    return home.getChildFile ("Library/Application Support");
}

std::optional<juce::File> earlierUserSettingsFolder (const juce::File& home) { return home; }
} // namespace vd::platform
