/*
 * Opens the per-user settings file and carries a project's old palette choice into it. Both
 * constructors share one set of options, so they differ only in where the file lies.
 */
#include "ui/GlobalPrefs.h"

#include <array>

namespace vd
{
GlobalPrefs::GlobalPrefs() : file (std::make_unique<juce::PropertiesFile> (options())) {}

GlobalPrefs::GlobalPrefs (const juce::File& home)
    : file (std::make_unique<juce::PropertiesFile> (settingsFileUnder (home), options()))
{
}

juce::PropertiesFile::Options GlobalPrefs::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Vardello";
    o.filenameSuffix = ".settings";
    o.folderName = "Halvorix";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

// Builds the path from the same options that open the file, so a changed name or folder applies
// here too.
juce::File GlobalPrefs::settingsFileUnder (const juce::File& home)
{
    const auto o = options();
#if JUCE_MAC
    const auto folder = home.getChildFile ("Library").getChildFile (o.osxLibrarySubFolder).getChildFile (o.folderName);
#elif JUCE_WINDOWS
    const auto folder = home.getChildFile ("AppData").getChildFile ("Roaming").getChildFile (o.folderName);
#else
    const auto folder = home.getChildFile (o.folderName);
#endif
    return folder.getChildFile (o.applicationName).withFileExtension (o.filenameSuffix);
}

int GlobalPrefs::migratedColours (int oldValue) noexcept
{
    static constexpr std::array<int, 4> oldToNew { 0, 2, 3, 4 };
    // The clamp keeps the index inside the table: 7 becomes 3 and gives 4, and -1 becomes 0.
    return oldToNew[(size_t) juce::jlimit (0, 3, oldValue)];
}

bool GlobalPrefs::migrateColours (juce::ValueTree& processorState)
{
    // An existing machine-wide choice wins, and the project's state is then not even touched.
    if (file->containsKey ("colors"))
        return false;
    auto ui = processorState.getOrCreateChildWithName ("UI", nullptr);
    if (! ui.hasProperty ("colors"))
        return false;
    file->setValue ("colors", migratedColours ((int) ui.getProperty ("colors", 0)));
    // Writes now instead of waiting for the delay of 3000 milliseconds.
    file->saveIfNeeded();
    return true;
}
} // namespace vd
