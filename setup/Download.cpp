/*
 * runDownload takes the local file's size as its starting point, derives part and offset from it,
 * and appends what openPart delivers until the whole is there; the digest then decides whether the
 * file stays. It divides by the plan's part size without testing it, so a plan must have passed
 * planProblem first. With a NetworkStop, web requests go through StoppableWebStream, which ties
 * the attachment to the stream's lifetime. The exit request is asked again after each failure, so
 * that a stop isn't reported as a network error.
 */
#include "setup/Download.h"

#include "setup/NetworkStop.h"
#include "setup/Sha256.h"

namespace vd
{
namespace
{
constexpr int readBlockSize = 65536;
constexpr int writeBufferSize = 16 * 1024;
constexpr juce::int64 digestBufferSize = 1024 * 1024;

bool acceptedStatus (int status) { return status == 0 || status == 200 || status == 206; }

/** Moves a stream forward to offset when the server ignored the range: by seeking when it can,
    else by reading and dropping. */
void skipTo (juce::InputStream& in, juce::int64 offset, char* buffer, const std::function<bool()>& exitAsked)
{
    // The position is checked as well, because a seek that reports success but lands elsewhere
    // would put wrong bytes into the file. The fallback counts from byte 0 and so needs a freshly
    // opened stream.
    if (in.setPosition (offset) && in.getPosition() == offset)
        return;
    auto left = offset;
    while (left > 0 && ! exitAsked())
    {
        auto got = in.read (buffer, (int) juce::jmin<juce::int64> (left, readBlockSize));
        // A stream that ends during the skip needs no report here: the caller's next read yields
        // nothing and the download ends as cut.
        if (got < 1)
            break;
        left -= got;
    }
}

/** A web stream that its network stop can end: attached for its whole life. */
class StoppableWebStream : public juce::InputStream
{
public:
    StoppableWebStream (std::unique_ptr<juce::WebInputStream> s, NetworkStop& n) : web (std::move (s)), network (n) {}
    // The destructor's body runs before the members are destroyed, so the stop has let go of the
    // web stream while it still exists.
    ~StoppableWebStream() override { network.detach(); }

    juce::int64 getTotalLength() override { return web->getTotalLength(); }
    bool isExhausted() override { return web->isExhausted(); }
    int read (void* dest, int bytes) override { return web->read (dest, bytes); }
    juce::int64 getPosition() override { return web->getPosition(); }
    bool setPosition (juce::int64 pos) override { return web->setPosition (pos); }

private:
    std::unique_ptr<juce::WebInputStream> web;
    NetworkStop& network;
};

/** What URL::createInputStream does for a GET, with the stream attached to the stop from before
    it connects, so a server that accepts and never answers cannot hold the connection. */
std::unique_ptr<juce::InputStream> openStoppable (const juce::URL& url, const juce::String& headers,
                                                  const DownloadProfile& profile, int* status, NetworkStop& network)
{
    auto web = std::make_unique<juce::WebInputStream> (url, false);
    if (headers.isNotEmpty())
        web->withExtraHeaders (headers);
    web->withConnectionTimeout (profile.connectionTimeoutMs).withNumRedirectsToFollow (profile.maxRedirects);
    auto* raw = web.get();
    // A refused attachment means the stop came first. No wrapper exists yet to detach, so it is
    // done by hand.
    if (! network.attach (raw))
    {
        network.detach();
        return nullptr;
    }
    // The wrapper is made before connecting, so each return below detaches through its destructor.
    // raw stays valid because the move hands over ownership without moving the stream object
    // itself.
    auto stream = std::make_unique<StoppableWebStream> (std::move (web), network);
    auto connected = raw->connect (nullptr);
    // Stored before the failure test, so that the caller can log the code of a refused request
    // too.
    if (status != nullptr)
        *status = raw->getStatusCode();
    if (! connected || raw->isError() || network.stopped())
        return nullptr;
    return stream;
}

} // namespace

DownloadProfile DownloadProfile::installer()
{
    DownloadProfile p;
    p.connectionTimeoutMs = 20000;
    p.maxRedirects = 5;
    p.cannotWrite = "CANNOT WRITE THE ENGINE FOLDER";
    p.stopped = "STOPPED";
    p.unreachable = "NO INTERNET OR SERVER NOT REACHED";
    p.cut = "THE INTERNET CONNECTION WAS CUT - CLICK TO CONTINUE";
    p.diskFull = "NOT ENOUGH DISK SPACE";
    p.overlong = "THE DOWNLOAD IS DAMAGED - TRY AGAIN";
    p.damaged = "THE DOWNLOAD IS DAMAGED - TRY AGAIN";
    return p;
}

DownloadProfile DownloadProfile::large()
{
    DownloadProfile p;
    p.connectionTimeoutMs = 15000;
    p.maxRedirects = 3;
    p.cannotWrite = "CANNOT WRITE THE MODELS FOLDER";
    p.stopped = {};  // a stopped LARGE download goes idle and keeps its error text
    p.unreachable = "NO INTERNET - CLICK LRG TO CONTINUE";
    p.cut = "NO INTERNET - CLICK LRG TO CONTINUE";
    p.diskFull = "NOT ENOUGH DISK SPACE";
    p.overlong = "THE DOWNLOAD IS DAMAGED - TRY AGAIN";
    p.damaged = "THE DOWNLOAD IS DAMAGED - CLICK LRG TO TRY AGAIN";
    return p;
}

std::unique_ptr<juce::InputStream> openPart (const juce::String& address, juce::int64 offset,
                                             const DownloadProfile& profile, int* status, NetworkStop* network)
{
    juce::URL url (address);
    if (url.isLocalFile())
    {
        auto in = std::make_unique<juce::FileInputStream> (url.getLocalFile());
        if (! in->openedOk())
            return nullptr;
        in->setPosition (offset);
        // 206 tells runDownload that the stream already stands at the offset; with 200 it would
        // skip the same bytes a second time.
        if (status != nullptr)
            *status = offset == 0 ? 200 : 206;
        return in;
    }

    // With offset 0 no range header is sent at all.
    auto headers = offset >= 1 ? "Range: bytes=" + juce::String (offset) + "-" : juce::String();
    if (network != nullptr)
        return openStoppable (url, headers, profile, status, *network);
    return url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                      .withConnectionTimeoutMs (profile.connectionTimeoutMs)
                                      .withNumRedirectsToFollow (profile.maxRedirects)
                                      .withStatusCode (status)
                                      .withExtraHeaders (headers));
}

juce::String sha256OfStream (juce::InputStream& in, const std::function<bool()>& shouldStop)
{
    auto total = in.getTotalLength();
    // Sized to the stream: 500 bytes get a buffer of 500, an empty stream gets 32, and an unknown
    // length (negative) gets the full 1 MiB. The limit also makes the cast to int lossless.
    auto bufferSize = (int) (total < 0 ? digestBufferSize : juce::jlimit<juce::int64> (32, digestBufferSize, total));
    juce::HeapBlock<char> buffer (bufferSize);
    Sha256 digest;
    for (;;)
    {
        if (shouldStop && shouldStop())
            return {};
        auto got = in.read (buffer.get(), bufferSize);
        // Both the end and a read error arrive here, which is why sha256OfFile looks at the
        // stream's status afterwards.
        if (got < 1)
            break;
        digest.update (buffer.get(), (size_t) got);
    }
    return digest.finish();
}

juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    auto digest = sha256OfStream (in, shouldStop);
    // A read error looks like the end of the file: never give the digest of what came before it.
    if (in.getStatus().failed())
        return {};
    return digest;
}

juce::String withOneTrailingSlash (juce::String address)
{
    // "models//" becomes "models/", and an empty address becomes "/".
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);
    return address + "/";
}

juce::String baseAddressFrom (const char* variable, const juce::String& fallback)
{
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    return withOneTrailingSlash (value.isNotEmpty() ? value : fallback);
}

bool isPlainPartName (const juce::String& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails as well.
    if (name.isEmpty() || name.containsAnyOf ("/\\?#%") || name.contains (".."))
        return false;
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String planProblem (const DownloadPlan& plan)
{
    for (auto& name : plan.partNames)
        if (! isPlainPartName (name))
            return "part name not plain: " + name;
    if (plan.partNames.isEmpty())
        return "no parts";
    if (plan.partSize <= 0 || plan.totalSize <= 0)
        return "size or part size not above 0";
    // Division rounded up, written so that no sum can overflow. A size of 700 with parts of 250
    // gives 699 / 250 + 1 = 3 parts. The test above must come first, since a part size of 0 would
    // divide by zero.
    if ((plan.totalSize - 1) / plan.partSize + 1 != plan.partNames.size())
        return "part count does not fit size and part size";
    if (! isSha256Text (plan.expectedDigest))
        return "digest not 64 hexadecimal digits";
    return {};
}

juce::int64 partEndAt (const DownloadPlan& plan, juce::int64 n)
{
    // With parts of 250, a total of 700 and n = 600, start is 500 and the end is 500 + min (250,
    // 200) = 700.
    auto start = n / plan.partSize * plan.partSize;  // at most n: no overflow
    return start + juce::jmin (plan.partSize, plan.totalSize - start);
}

DownloadResult runDownload (const DownloadPlan& plan, const DownloadProfile& profile, const DownloadHooks& hooks)
{
    auto exitAsked = [&] { return hooks.shouldExit && hooks.shouldExit(); };
    auto say = [&] (const juce::String& line)
    {
        if (hooks.log)
            hooks.log (line);
    };
    auto publish = [&] (juce::int64 n)
    {
        if (hooks.onBytes)
            hooks.onBytes (n, plan.totalSize);
    };

    DownloadResult result;
    auto end = [&] (DownloadEnd how, const juce::String& message)
    {
        result.end = how;
        result.message = message;
        // Asked from the disk and not taken from n, so a file that was just deleted reports 0.
        result.bytesOnDisk = plan.localFile.existsAsFile() ? plan.localFile.getSize() : 0;
        return result;
    };

    const auto& file = plan.localFile;
    const auto total = plan.totalSize;
    juce::int64 n = file.existsAsFile() ? file.getSize() : 0;
    // A file longer than the whole can't be its beginning, so the download starts afresh.
    if (n > total)
    {
        file.deleteFile();
        n = 0;
    }
    publish (n);

    {
        // The enclosing block closes the stream before the file is measured and hashed below.
        auto out = std::make_unique<juce::FileOutputStream> (file, writeBufferSize);
        // The stream opens at the file's end, which another writer may have moved since n was
        // measured: the bytes that follow belong at n and nowhere else.
        if (! out->openedOk() || ! out->setPosition (n))
            return end (DownloadEnd::cannotWrite, profile.cannotWrite);

        juce::HeapBlock<char> buffer (readBlockSize);
        // A file that is already complete skips the loop: no part is requested and only the
        // verification runs.
        while (n < total)
        {
            if (exitAsked())
                return end (DownloadEnd::stopped, profile.stopped);

            // The part is found anew from n on each round: with parts of 100 and n = 250, i is 2
            // and offset 50. Later parts begin at offset 0, and only the first one of a resumed
            // run can begin in its middle.
            auto i = n / plan.partSize;
            if (i >= plan.partNames.size())
            {
                out.reset();  // closed before the delete
                file.deleteFile();
                return end (DownloadEnd::overlong, profile.overlong);
            }

            auto offset = n - i * plan.partSize;
            auto address = plan.baseAddress + plan.partNames[(int) i];
            int status = 0;
            auto in = openPart (address, offset, profile, &status, hooks.network);
            result.status = status;
            // Must stand before the next test: a stop also makes openPart return null, and would
            // otherwise be shown as an unreachable server.
            if (in == nullptr && exitAsked())
                return end (DownloadEnd::stopped, profile.stopped);
            if (in == nullptr || ! acceptedStatus (status))
            {
                say ("download " + address + ": status " + juce::String (status));
                return end (DownloadEnd::unreachable, profile.unreachable);
            }

            // Status 200 means the part comes from its byte 0. Without the skip, bytes already in
            // the file would be written again at n.
            if (offset >= 1 && status == 200)
                skipTo (*in, offset, buffer.get(), exitAsked);

            auto partEnd = partEndAt (plan, n);
            while (n < partEnd && ! exitAsked())
            {
                // Never asks for more than the part has left, so surplus bytes from the server
                // can't take the place of the next part's.
                auto got = in->read (buffer.get(), (int) juce::jmin<juce::int64> (partEnd - n, readBlockSize));
                if (got < 1)
                    break;
                // A full disk must surface here, not later as a digest mismatch that deletes the file.
                if (! out->write (buffer.get(), (size_t) got) || out->getStatus().failed())
                    return end (DownloadEnd::diskFull, profile.diskFull);
                // Advances only after a successful write, so n and the progress shown never run
                // ahead of what the stream accepted.
                n += got;
                publish (n);
            }

            if (n < partEnd)
            {
                if (exitAsked())
                    return end (DownloadEnd::stopped, profile.stopped);
                say ("download cut at " + juce::String (n));
                return end (DownloadEnd::cut, profile.cut);
            }
        }

        // Up to a buffer's worth of bytes may still be waiting, and a full disk may show only when
        // they are written; hence the status is read after the flush.
        out->flush();
        if (out->getStatus().failed())
            return end (DownloadEnd::diskFull, profile.diskFull);
    }

    // The buffered bytes are all on disk now; anything short of the whole was lost in writing.
    if (file.getSize() != total)
        return end (DownloadEnd::diskFull, profile.diskFull);

    if (hooks.onVerifying)
        hooks.onVerifying();
    // A stop while hashing keeps the whole file: the next attempt only verifies it again.
    auto digest = sha256OfFile (file, exitAsked);
    if (digest.isEmpty() && exitAsked())
        return end (DownloadEnd::stopped, profile.stopped);
    // planProblem accepts either case, so the comparison must too: a digest written in capitals
    // would otherwise delete every finished download.
    if (digest != plan.expectedDigest.toLowerCase())
    {
        // The file has its full size, so if it stayed, the next attempt would download nothing and
        // fail on the same bytes again. Deleting it makes that attempt start from 0.
        file.deleteFile();
        return end (DownloadEnd::damaged, profile.damaged);
    }
    return end (DownloadEnd::complete, {});
}
} // namespace vd
