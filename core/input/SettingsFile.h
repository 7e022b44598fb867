#pragma once

#include <juce_core/juce_core.h>

// A settings file that several processes share (two hosts, or a host that runs each plug-in in a
// process of its own). Each process keeps the values it read; a save reads what the file holds
// now, writes over it only the values this process changed (set or removed) since its last read,
// and takes in the others' changes. Reads and writes run under the framework's inter-process
// lock, and a write replaces the whole file at once, so no reader ever sees half of one.
// The text is checked before it is parsed (readSettingsText): a damaged file is moved aside, to
// the file's name with ".damaged" appended (one such copy, the latest), and defaults are used.
// Message thread only.
namespace vd
{
class SettingsFile : public juce::PropertySet
{
public:
    /** Opens the file at `file`. When it does not exist and `earlier` (an earlier release's place)
        holds a readable settings file, those values are taken and saved at the new place; the
        earlier file stays as it is. */
    explicit SettingsFile (const juce::File& file, const juce::File& earlier = {});

    /** Saves what is left unsaved. */
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** True when a value was changed since the last read or save. */
    bool needsToBeSaved() const;

    /** Saves when anything changed: true when nothing had to be saved or the save succeeded. */
    bool saveIfNeeded();

    /** Merges this process's changes into the file as it is now (see above). False when the file
        or its folder cannot be written; the changes then stay unsaved and the next save tries
        again. */
    bool save();

    /** Where a damaged file is kept. */
    juce::File damagedCopy() const { return file.getSiblingFile (file.getFileName() + ".damaged"); }

private:
    void propertyChanged() override { changed = true; }

    /** The values in the file now; a damaged file is moved aside (under the lock) and reads as none. */
    juce::StringPairArray readNow (bool mayMoveAside);

    const juce::File file;
    juce::InterProcessLock lock;
    juce::StringPairArray lastRead{false}; // what the file held at the last read or save
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

/** The values of the settings file at `file`, checked; nothing when it is absent or damaged. */
std::optional<juce::StringPairArray> readSettingsFile (const juce::File& file);

/** The values `mine` changed since `base` (set, or removed when in `base` but not in `mine`),
    written over `current`. */
juce::StringPairArray mergeSettings (const juce::StringPairArray& current, const juce::StringPairArray& base,
                                     const juce::StringPairArray& mine);
} // namespace vd
