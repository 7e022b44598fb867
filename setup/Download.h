#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Resumable verified downloads of a file published as consecutive byte ranges ("parts").

    The local file holds the first n bytes of the whole and nothing else: its size is the only
    record of progress, so a stopped or cut transfer continues from it with an open-ended range
    request. The finished file must match a SHA-256 digest before anyone uses it. The installer and
    the LARGE model share the scheme and differ only in their DownloadProfile.

    runDownload blocks; it runs on the caller's worker thread. */
namespace vd
{
class NetworkStop;

/** What to fetch and where to keep it. Part i is baseAddress + partNames[i] and holds bytes
    [i * partSize, min ((i + 1) * partSize, totalSize)) of the whole. */
struct DownloadPlan
{
    juce::String baseAddress;  // ends in exactly one "/" (see withOneTrailingSlash)
    juce::StringArray partNames;
    juce::int64 partSize = 0;
    juce::int64 totalSize = 0;
    juce::String expectedDigest;  // 64 hexadecimal digits, compared in either case
    juce::File localFile;
};

/** The caller's settings and messages (upper-case screen texts). An empty message means the
    caller reports that end itself (the LARGE download shows nothing for a stop). */
struct DownloadProfile
{
    int connectionTimeoutMs = 0;
    int maxRedirects = 0;
    juce::String cannotWrite, stopped, unreachable, cut, diskFull, overlong, damaged;

    static DownloadProfile installer();
    static DownloadProfile large();
};

enum class DownloadEnd
{
    complete,     // every byte is there and the digest matched
    stopped,      // the caller's exit request
    cannotWrite,  // the local file cannot be opened for appending
    unreachable,  // a part did not open, or answered a status other than 0, 200, 206
    cut,          // a part ended before its last byte
    diskFull,     // a write (or the final flush) of the local file failed; the bytes so far stay
    overlong,     // the local file holds more than the part list covers: deleted
    damaged       // the digest differs: the local file is deleted
};

struct DownloadResult
{
    DownloadEnd end = DownloadEnd::complete;
    juce::String message;  // the profile's text for the end; empty for complete
    int status = 0;        // the last part's status (0 when none)
    juce::int64 bytesOnDisk = 0;

    bool ok() const { return end == DownloadEnd::complete; }
};

/** How the download talks to its caller; every hook may be left empty. All run on the calling
    thread. */
struct DownloadHooks
{
    std::function<bool()> shouldExit;                               // tested before each part, after each block and while hashing
    NetworkStop* network = nullptr;                                 // ends a wait on a silent server when the caller stops
    std::function<void (juce::int64 done, juce::int64 total)> onBytes;  // at the start and after each block
    std::function<void()> onVerifying;                              // just before the digest is computed
    std::function<void (const juce::String&)> log;                  // diagnostic lines
};

/** Where the part that holds byte n ends (exclusive): min ((i + 1) * partSize, totalSize) for
    i = n / partSize, worked out without a product that could overflow when the sizes come near
    2^63. Needs 0 <= n < totalSize and partSize > 0. */
juce::int64 partEndAt (const DownloadPlan& plan, juce::int64 n);

/** Fetches what is missing of the plan's file, then verifies the whole file. */
DownloadResult runDownload (const DownloadPlan& plan, const DownloadProfile& profile, const DownloadHooks& hooks);

/** Opens one remote file at a byte offset: a file address is read from disk (status 200 at offset
    0, else 206); any other address is an HTTP GET with the profile's time-out and redirect limit and,
    for offset >= 1, "Range: bytes=<offset>-". status may be null; it stays 0 when nothing opened.
    A server that ignored the range (status 200) still sends from byte 0: the caller skips.
    With a network stop, the connection and every read of the returned stream end as soon as it
    stops (nothing opens when it had stopped already); the stream must go before the stop does. */
std::unique_ptr<juce::InputStream> openPart (const juce::String& address, juce::int64 offset,
                                             const DownloadProfile& profile, int* status,
                                             NetworkStop* network = nullptr);

/** The SHA-256 of everything the stream yields, as 64 lower-case hexadecimal digits. shouldStop
    (may be empty) is asked between blocks of at most 1 MiB; when it answers true the result is
    empty. The one place that hashes: every digest goes through here. */
juce::String sha256OfStream (juce::InputStream& in, const std::function<bool()>& shouldStop);

/** The SHA-256 of a whole file through sha256OfStream, read through a buffer of at most 1 MiB;
    empty when the file cannot be read or shouldStop answered true. */
juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

/** The address with its trailing "/" characters removed and exactly one appended. */
juce::String withOneTrailingSlash (juce::String address);

/** A base address: the environment variable's value when it is set and not empty, else the
    fallback; with exactly one trailing "/". */
juce::String baseAddressFrom (const char* variable, const juce::String& fallback);

/** A part name that can only name a file directly under the base address: not empty, no "/",
    "\\", "..", "?", "#", no "%" (a file address decodes "%2F" into a separator before it is
    opened) and no control characters. */
bool isPlainPartName (const juce::String& name);

/** 64 hexadecimal digits (either case). */
bool isSha256Text (const juce::String& text);

/** Why the plan cannot be fetched safely, or empty when it can: it needs sizes above 0, exactly
    the part count that the sizes call for, plain part names and a SHA-256 digest. Only the parts,
    sizes and digest are looked at. */
juce::String planProblem (const DownloadPlan& plan);
} // namespace vd
