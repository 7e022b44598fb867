#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

#include "core/input/SettingsFile.h"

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
    /** Opens the user's file, Halvorix/Vardello.settings in the system's folder for per-user
        settings: ~/Library/Application Support on macOS, $XDG_CONFIG_HOME or ~/.config on Linux
        ("~" is $HOME). A Linux user who has none there yet but one from an earlier release in the
        home folder (~/Halvorix/Vardello.settings) gets that one's values, copied. */
    GlobalPrefs();

    /** Opens the file that a user with this home folder has (tests point it at a temporary folder). */
    explicit GlobalPrefs (const juce::File& home);

    /** The settings of the file. Several processes share it (see SettingsFile). */
    SettingsFile& settings() noexcept { return *file; }

    /** Copies an old project's palette choice into the machine-wide one, once: when this file has no
        "colors" yet and the state's "UI" child (created when missing) has one. The project keeps its
        value. True when something was written. */
    bool migrateColours (juce::ValueTree& processorState);

    /** The palette index an old project's "colors" value stands for: clamped to 0..3, then mapped
        0 -> 0 (LAB), 1 -> 2 (PHOSPHOR), 2 -> 3 (AMBER), 3 -> 4 (TOXIC). */
    static int migratedColours (int oldValue) noexcept;

    /** Where the file lies for a user with this home folder and the process's environment. */
    static juce::File settingsFileUnder (const juce::File& home);

    /** Where an earlier release kept it for that user; empty when the place never moved. */
    static juce::File earlierSettingsFileUnder (const juce::File& home);

private:
    std::unique_ptr<SettingsFile> file;

    JUCE_DECLARE_NON_COPYABLE (GlobalPrefs)
};
} // namespace vd
