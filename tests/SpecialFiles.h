#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Paths that exist but are no regular files, for code that must refuse them without blocking.
namespace vdtest
{
/** A FIFO at the path. While the object lives, a watchdog waits for release(); when that has not
    come after the grace time, it opens the writing end and closes it again, so that a reader
    blocked in open() gets an empty file and the test ends instead of hanging. fired() tells
    whether that was needed. */
class GuardedFifo
{
public:
    explicit GuardedFifo (const juce::File& path, int graceMs = 20000) : file (path)
    {
        made = ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
        if (made)
            watchdog = std::thread ([this, graceMs] { watch (graceMs); });
    }

    ~GuardedFifo()
    {
        release();
        if (watchdog.joinable())
            watchdog.join();
        if (made)
            file.deleteFile();
    }

    bool ok() const { return made; }
    bool fired() const { return unblocked.load(); }
    void release() { done.signal(); }

private:
    void watch (int graceMs)
    {
        if (done.wait (graceMs))
            return;
        // Opening the writing end without blocking succeeds only while a reader waits in open().
        while (! done.wait (50))
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                unblocked = true;
                ::close (fd);
            }
        }
    }

    juce::File file;
    bool made = false;
    juce::WaitableEvent done { true };
    std::atomic<bool> unblocked { false };
    std::thread watchdog;
};

/** A Unix socket bound at the path (removed with the object). */
class BoundSocket
{
public:
    explicit BoundSocket (const juce::File& path) : file (path)
    {
        fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto name = path.getFullPathName().toStdString();
        if (fd < 0 || name.size() >= sizeof (address.sun_path))
            return;
        name.copy (address.sun_path, name.size());
        made = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    }

    ~BoundSocket()
    {
        if (fd >= 0)
            ::close (fd);
        if (made)
            file.deleteFile();
    }

    bool ok() const { return made; }

private:
    juce::File file;
    int fd = -1;
    bool made = false;
};
} // namespace vdtest
