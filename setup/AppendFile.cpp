/*
 * The descriptor fd is the whole state: -1 means closed, open replaces it, and the destructor
 * closes it.
 */
#include "setup/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vd
{
AppendFile::~AppendFile() { close(); }

bool AppendFile::open (const juce::File& file)
{
    close();
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd >= 0;
}

void AppendFile::close()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

bool AppendFile::append (const juce::String& text)
{
    if (fd < 0)
        return false;
    const char* data = text.toRawUTF8();
    auto size = text.getNumBytesAsUTF8();
    ssize_t written;
    // Only a write interrupted before its first byte is repeated; a partial one returns false, as
    // its remainder could land behind another process's line.
    do
        written = ::write (fd, data, size);
    while (written < 0 && errno == EINTR);
    return written == (ssize_t) size;
}
} // namespace vd
