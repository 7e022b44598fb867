#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vd
{
/** The settings that belong to the computer rather than to a project: palette ("colors"), frame rate
    ("fps"), the last update check ("updateChecked", "updateVersion") and the learned engine speeds
    ("engineRate" + model index). One file per user; the screen holds one instance per process through
    juce::SharedResourcePointer and exposes this class as CrtScreen::GlobalPrefs.
    Message thread only. Every writer calls saveIfNeeded() right after its change. */
class GlobalPrefs
{
public:
    /** Opens the user's file: ~/Library/Application Support/Halvorix/Vardello.settings on macOS,
        ~/Halvorix/Vardello.settings on Linux (the framework's places; "~" is $HOME). */
    GlobalPrefs();

    /** Opens the file that a user with this home folder has (tests point it at a temporary folder). */
    explicit GlobalPrefs (const juce::File& home);

    /** The property set of the file. */
    juce::PropertiesFile& settings() noexcept { return *file; }

    /** Copies an old project's palette choice into the machine-wide one, once: when this file has no
        "colors" yet and the state's "UI" child (created when missing) has one. The project keeps its
        value. True when something was written. */
    bool migrateColours (juce::ValueTree& processorState);

    /** The palette index an old project's "colors" value stands for: clamped to 0..3, then mapped
        0 -> 0 (LAB), 1 -> 2 (PHOSPHOR), 2 -> 3 (AMBER), 3 -> 4 (TOXIC). */
    static int migratedColours (int oldValue) noexcept;

    /** The options the file is opened with. */
    static juce::PropertiesFile::Options options();

    /** Where the file lies for a user with this home folder. */
    static juce::File settingsFileUnder (const juce::File& home);

private:
    std::unique_ptr<juce::PropertiesFile> file;

    JUCE_DECLARE_NON_COPYABLE (GlobalPrefs)
};
} // namespace vd
