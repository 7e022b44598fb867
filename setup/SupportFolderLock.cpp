#include "setup/SupportFolderLock.h"

#include "core/platform/SafeSave.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vd
{
SupportFolderLock::SupportFolderLock (const juce::File& folder, const char* name)
{
    if (! makeFolder (folder))
        return;
    auto path = folder.getChildFile (name).getFullPathName();
    int opened = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (opened < 0)
        return;
    // flock belongs to the open file, not to the process: two holders in one process exclude
    // each other as well, which fcntl locks would not.
    int r;
    do
        r = ::flock (opened, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0)
    {
        heldElsewhere = errno == EWOULDBLOCK;
        ::close (opened);
        return;
    }
    fd = opened;
}

SupportFolderLock::~SupportFolderLock()
{
    // The file stays: removing it would let a newcomer lock a fresh file while a waiter still
    // holds the old one's descriptor.
    if (fd >= 0)
        ::close (fd);
}
} // namespace vd
