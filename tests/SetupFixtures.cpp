/*
 * Gives tests Python-made digests, generated files, a local HTTP server and a temporary file-size
 * limit. The server's constructor waits for its first output line, so the port is known before a
 * test builds a URL. Requests are read back later from the log file the server was given.
 */
#include "tests/SetupFixtures.h"

#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace vdtest
{
juce::File fixture (const char* name) { return sourceDir().getChildFile ("tests/fixtures").getChildFile (name); }

juce::String pythonSha256 (const juce::File& file)
{
    // After -c, argv[0] is "-c" itself and argv[1] the path; trim drops print's newline.
    return runPython ({ "-c", "import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())",
                        file.getFullPathName() })
        .trim();
}

void writeNoise (const juce::File& file, juce::int64 size, int seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block ((size_t) size);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (juce::int64 i = 0; i < size; ++i)
        bytes[i] = (juce::uint8) random.nextInt (256);
    if (size == 0)  // replaceWithData would delete the file
        ASSERT_TRUE (file.deleteFile() && file.create());
    else
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

bool makeSparseFile (const juce::File& file, juce::int64 size)
{
    // Deleting first leaves no old bytes; truncate then extends the empty file without writing
    // data.
    return file.deleteFile() && file.create() && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) size) == 0
           && file.getSize() == size;
}

LocalServer::LocalServer (const juce::File& root, const juce::StringArray& options)
{
    juce::StringArray args { "/usr/bin/python3", fixture ("http_server.py").getFullPathName(), "--root",
                             root.getFullPathName(), "--log", logFile.getFullPathName(), "--lifetime", "120" };
    args.addArray (options);
    if (! process.start (args))
    {
        ADD_FAILURE() << "server did not start";
        return;
    }
    juce::String line;
    char c;
    // Blocks byte by byte until a newline or the end of the output: "PORT 8123" gives 8123, a line
    // without "PORT " gives 0 and fails the check below.
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;
    portNumber = line.fromFirstOccurrenceOf ("PORT ", false, false).getIntValue();
    EXPECT_GT (portNumber, 0) << line;
}

LocalServer::~LocalServer()
{
    process.kill();
}

std::vector<LocalServer::Request> LocalServer::requests() const
{
    std::vector<Request> list;
    juce::StringArray lines;
    lines.addLines (logFile.loadFileAsString());
    for (auto& line : lines)
    {
        auto v = juce::JSON::parse (line);
        if (! v.isObject())
            continue;
        Request r;
        r.path = v["path"].toString();
        if (! v["range"].isVoid())
            r.range = v["range"].toString();
        list.push_back (r);
    }
    return list;
}

ScopedFileSizeLimit::ScopedFileSizeLimit (juce::int64 bytes)
{
    // By default SIGXFSZ ends the process; when it is ignored, a write past the limit fails with
    // an error instead.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    // RLIM_INFINITY, all bits set, is kept as -1 and converts back unchanged.
    oldCurrent = (juce::int64) old.rlim_cur;
    oldMax = (juce::int64) old.rlim_max;
    rlimit now = old;
    // Only the soft limit drops; lowering the hard one could not be undone without privileges.
    now.rlim_cur = (rlim_t) bytes;
    setrlimit (RLIMIT_FSIZE, &now);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit old { (rlim_t) oldCurrent, (rlim_t) oldMax };
    setrlimit (RLIMIT_FSIZE, &old);
}
} // namespace vdtest
