#include "core/input/SettingsFile.h"

#include "core/input/SettingsText.h"
#include "core/platform/SafeSave.h"

namespace vd
{
namespace
{
    // Long enough for another process's read-merge-write of a few hundred bytes, short enough that
    // a process that hangs while holding the lock (it is freed when a process ends) costs the
    // message thread little.
    constexpr int lockTimeoutMs = 2000;

    /** The lock's name. On Linux the framework keeps it as a file in a folder that all users
        share (/var/tmp), so it names the user: one lock file per user, whichever settings file
        (tests open many) it guards. */
    juce::String lockName()
    {
        return juce::File::createLegalFileName ("Vardello.settings." + juce::SystemStats::getLogonName());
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
        if (!makeFolder (file.getParentDirectory()))
            return false;
        // Written aside and renamed over the file: a reader sees the old file or the new, whole,
        // and a disk that fills at the last write leaves the old one.
        return saveTextSafely (writeSettingsText (values).replace ("\r\n", "\n"), file);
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
    : juce::PropertySet (false), file (f), lock (lockName())
{
    const HeldLock held (lock);
    lastRead = readNow (held.isLocked());
    getAllProperties() = lastRead;
    if (file.existsAsFile() || earlier == juce::File())
        return;
    if (auto values = readSettingsFile (earlier))
    {
        getAllProperties() = *values;
        if (held.isLocked() && writeValues (file, *values))
            lastRead = *values;
        else
            changed = true; // the earlier values count as this process's changes: the next save writes them
    }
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
    // Without the lock (its file cannot be made, or a process holds it far too long) the save
    // still goes ahead: the write replaces the file whole, so at worst a change that another
    // process saves at that very moment is lost, never this one nor the file.
    const HeldLock held (lock);
    const juce::ScopedLock sl (getLock());
    const auto merged = mergeSettings (readNow (held.isLocked()), lastRead, getAllProperties());
    if (!writeValues (file, merged))
        return false;
    lastRead = merged;
    getAllProperties() = merged;
    changed = false;
    return true;
}
} // namespace vd
