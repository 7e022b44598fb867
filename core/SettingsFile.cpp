#include "core/SettingsFile.h"

#include "core/SettingsText.h"

namespace vd
{
namespace
{
    // Long enough for another process's read-merge-write of a few hundred bytes, short enough that
    // a process that hangs while holding the lock (it is freed when a process ends) costs the
    // message thread little.
    constexpr int lockTimeoutMs = 2000;

    /** The lock's name: the framework keeps it as a file in a folder that all users share, so it
        names this user's file rather than the product. */
    juce::String lockNameFor (const juce::File& file)
    {
        return "Vardello.settings." + juce::String::toHexString (file.getFullPathName().hashCode64());
    }

    /** Holds the lock for its life when it could be taken within the time allowed. */
    class HeldLock
    {
    public:
        explicit HeldLock (juce::InterProcessLock& l) : lock (l), held (l.enter (lockTimeoutMs)) {}
        ~HeldLock()
        {
            if (held)
                lock.exit();
        }
        bool isLocked() const noexcept { return held; }

    private:
        juce::InterProcessLock& lock;
        const bool held;
        JUCE_DECLARE_NON_COPYABLE (HeldLock)
    };

    enum class Reading
    {
        absent,
        damaged,
        read
    };

    /** Reads no more than one byte over the bound, however large the file claims or grows to be. */
    Reading readChecked (const juce::File& file, juce::StringPairArray& values)
    {
        if (!file.existsAsFile())
            return Reading::absent;
        juce::FileInputStream in (file);
        if (!in.openedOk())
            return Reading::absent;
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t)maxSettingsBytes + 1);
        auto read = readSettingsText ({static_cast<const char*> (bytes.getData()), bytes.getSize()});
        if (!read)
            return Reading::damaged;
        values = *read;
        return Reading::read;
    }

    bool writeValues (const juce::File& file, const juce::StringPairArray& values)
    {
        if (!file.getParentDirectory().createDirectory())
            return false;
        // Written aside and renamed over the file: a reader sees the old file or the new, whole.
        juce::TemporaryFile temp (file);
        if (!temp.getFile().replaceWithText (writeSettingsText (values), false, false, "\n"))
            return false;
        return temp.overwriteTargetFileWithTemporary();
    }
} // namespace

std::optional<juce::StringPairArray> readSettingsFile (const juce::File& file)
{
    juce::StringPairArray values (false);
    if (readChecked (file, values) != Reading::read)
        return std::nullopt;
    return values;
}

juce::StringPairArray mergeSettings (const juce::StringPairArray& current, const juce::StringPairArray& base,
                                     const juce::StringPairArray& mine)
{
    auto merged = current;
    const auto& keys = mine.getAllKeys();
    const auto& values = mine.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        if (!base.containsKey (keys[i]) || base[keys[i]] != values[i])
            merged.set (keys[i], values[i]);
    for (auto& key : base.getAllKeys())
        if (!mine.containsKey (key))
            merged.remove (juce::StringRef (key));
    return merged;
}

SettingsFile::SettingsFile (const juce::File& f, const juce::File& earlier)
    : juce::PropertySet (false), file (f), lock (lockNameFor (f))
{
    const HeldLock held (lock);
    lastRead = readNow (held.isLocked());
    if (!file.existsAsFile() && earlier != juce::File() && held.isLocked())
        if (auto values = readSettingsFile (earlier))
            if (writeValues (file, *values))
                lastRead = *values;
    getAllProperties() = lastRead;
}

SettingsFile::~SettingsFile() { saveIfNeeded(); }

juce::StringPairArray SettingsFile::readNow (bool mayMoveAside)
{
    juce::StringPairArray values (false);
    if (readChecked (file, values) == Reading::damaged && mayMoveAside)
        file.moveFileTo (damagedCopy());
    return values;
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return changed;
}

bool SettingsFile::saveIfNeeded() { return !needsToBeSaved() || save(); }

bool SettingsFile::save()
{
    const HeldLock held (lock);
    if (!held.isLocked())
        return false;
    const juce::ScopedLock sl (getLock());
    const auto merged = mergeSettings (readNow (true), lastRead, getAllProperties());
    if (!writeValues (file, merged))
        return false;
    lastRead = merged;
    getAllProperties() = merged;
    changed = false;
    return true;
}
} // namespace vd
