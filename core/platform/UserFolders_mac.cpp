/*
 * Answers both folder queries with the same Library folder under the given home, whatever the
 * environment holds; the two earlier-place queries return nothing, leaving no second location.
 */
#include "core/platform/UserFolders.h"

namespace vd::platform
{
juce::File userDataFolder (const juce::File& home, const EnvironmentLookup&)
{
    return home.getChildFile ("Library/Application Support");
}

juce::File userSettingsFolder (const juce::File& home, const EnvironmentLookup&)
{
    return home.getChildFile ("Library/Application Support");
}

std::optional<juce::File> earlierUserDataFolder (const juce::File&) { return std::nullopt; }

std::optional<juce::File> earlierUserSettingsFolder (const juce::File&) { return std::nullopt; }
} // namespace vd::platform
