#pragma once

#include <juce_core/juce_core.h>

namespace vd
{
/** An exclusive lock that several processes sharing one support folder agree on: a lock file
    inside the folder, locked with flock. Nothing is held by the file's existence, so a holder
    that dies (killed, crashed) releases it at once through the system, and no stale file can
    ever block a later run.

    Tried once, without waiting: a second installer or LARGE download must not queue behind the
    first, it tells the user and does nothing. POSIX only (Linux and macOS). The descriptor
    closes on exec, so a tool started while the lock is held never holds it on. */
class SupportFolderLock
{
public:
    /** The lock files, one per job that must run alone in a folder. */
    static constexpr const char* installName = "install.lock";
    static constexpr const char* largeName = "large.lock";

    /** Creates the folder when needed and tries to lock folder/name. */
    SupportFolderLock (const juce::File& folder, const char* name);
    ~SupportFolderLock();

    /** True when this object holds the lock (released by the destructor). */
    bool held() const { return fd >= 0; }
    /** True when another holder has it; false when held, or when the lock file could not be
        made at all (an unwritable folder, which is no one's lock). */
    bool busy() const { return heldElsewhere; }

private:
    int fd = -1;
    bool heldElsewhere = false;

    JUCE_DECLARE_NON_COPYABLE (SupportFolderLock)
};
} // namespace vd
