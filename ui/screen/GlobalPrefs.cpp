/*
 * Locates the preferences file, handing its current and earlier places to SettingsFile, and
 * carries a palette choice stored in a project over to the preferences.
 */
#include "ui/screen/GlobalPrefs.h"

#include <array>

#include "core/platform/UserFolders.h"

namespace vd
{
namespace
{
juce::File settingsFileIn (const juce::File& folder) { return folder.getChildFile ("Halvorix/Vardello.settings"); }
} // namespace

GlobalPrefs::GlobalPrefs() : GlobalPrefs (juce::File::getSpecialLocation (juce::File::userHomeDirectory)) {}

GlobalPrefs::GlobalPrefs (const juce::File& home)
    : file (std::make_unique<SettingsFile> (settingsFileUnder (home), earlierSettingsFileUnder (home)))
{
}

juce::File GlobalPrefs::settingsFileUnder (const juce::File& home)
{
    return settingsFileIn (platform::userSettingsFolder (home, platform::processEnvironment));
}

juce::File GlobalPrefs::earlierSettingsFileUnder (const juce::File& home)
{
    const auto earlier = platform::earlierUserSettingsFolder (home);
    return earlier ? settingsFileIn (*earlier) : juce::File();
}

int GlobalPrefs::migratedColours (int oldValue) noexcept
{
    static constexpr std::array<int, 4> oldToNew { 0, 2, 3, 4 };
    // Clamping comes first so the index stays inside the table: 1 becomes 2, and 7 is cut to 3 and
    // becomes 4. No old value maps to 1.
    return oldToNew[(size_t) juce::jlimit (0, 3, oldValue)];
}

bool GlobalPrefs::migrateColours (juce::ValueTree& processorState)
{
    // A colour already in the preferences wins, so a project loaded later cannot replace it.
    if (file->containsKey ("colors"))
        return false;
    // This adds an empty "UI" child when there is none, even if nothing is migrated.
    auto ui = processorState.getOrCreateChildWithName ("UI", nullptr);
    if (! ui.hasProperty ("colors"))
        return false;
    file->setValue ("colors", migratedColours ((int) ui.getProperty ("colors", 0)));
    file->saveIfNeeded();
    return true;
}
} // namespace vd
