#include "core/input/AudioChunks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vd
{
namespace
{
// Real files hold one format chunk and one data chunk; a list of hundreds is made to cost.
constexpr size_t mostKeptChunks = 64;

bool isId (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }

juce::uint32 readLE32 (const char* b) { return juce::ByteOrder::littleEndianInt (b); }
juce::uint32 readBE32 (const char* b) { return juce::ByteOrder::bigEndianInt (b); }

bool readAt (juce::InputStream& in, juce::int64 pos, char* dest, int bytes)
{
    return in.setPosition (pos) && in.read (dest, bytes) == bytes;
}

/** Whether the framework's WAV reader can lay out the channels of a format chunk of `length`
    bytes at `pos`. For WAVE_FORMAT_EXTENSIBLE it names one channel per bit of the speaker mask
    and numbers the channels beyond those from 128 upward in a channel type whose values end at
    255: more than 128 channels the mask does not name make it form a value the type cannot
    hold. It reads the channel count as a signed 16-bit number and counts the bits of the mask's
    magnitude. */
bool channelsCanBeLaidOut (juce::InputStream& in, juce::int64 pos, juce::int64 length)
{
    constexpr int extensibleBytes = 40, maskAt = 20, mostUnnamed = 128;
    char fmt[extensibleBytes];
    if (length < extensibleBytes || ! readAt (in, pos + 8, fmt, extensibleBytes))
        return true;  // shorter (or cut) chunks carry no mask: the reader lays out nothing
    if (juce::ByteOrder::littleEndianShort (fmt) != 0xfffe)
        return true;
    const int channels = (juce::int16) juce::ByteOrder::littleEndianShort (fmt + 2);
    const auto mask = (juce::int64) (juce::int32) readLE32 (fmt + maskAt);
    const int named = juce::countNumberOfBits ((juce::uint32) std::abs (mask));
    return channels - named <= mostUnnamed;
}

/** The rules both families share, given the family's reading of one chunk header. */
struct Walk
{
    juce::InputStream& in;
    juce::int64 fileSize;
    ChunkLayout layout;
    bool gotFormat = false, gotData = false;

    bool keep (juce::int64 from, juce::int64 end)
    {
        layout.ranges.push_back ({ from, std::min (end, fileSize) - from });
        return layout.ranges.size() <= mostKeptChunks;
    }

    std::optional<ChunkLayout> finish (bool keepsOwnSize, bool littleEndian)
    {
        if (! gotFormat || ! gotData)
            return std::nullopt;
        if (! keepsOwnSize)
        {
            const auto size = (juce::uint32) std::min<juce::int64> (layout.totalLength() - 8, 0xffffffff);
            for (int i = 0; i < 4; ++i)
                layout.header[(size_t) (4 + i)] = (char) ((size >> (8 * (littleEndian ? i : 3 - i))) & 0xff);
        }
        return std::move (layout);
    }
};

std::optional<ChunkLayout> riffChunks (Walk& walk)
{
    auto& header = walk.layout.header;
    const bool rf64 = isId (header.data(), "RF64");
    if ((! rf64 && ! isId (header.data(), "RIFF")) || ! isId (header.data() + 8, "WAVE"))
        return std::nullopt;

    juce::int64 end = 8 + (juce::int64) readLE32 (header.data() + 4);
    juce::int64 pos = 12;
    // Signed, as the framework's reader takes it: a size it reads as negative (or 0) leaves the
    // data chunk its own 32-bit size, and the walk must step where the reader steps.
    juce::int64 rf64DataBytes = 0;
    if (rf64)
    {
        // The 64-bit sizes come first, in a chunk the reader expects right after the header.
        char ds64[8 + 28];
        if (! readAt (walk.in, pos, ds64, (int) sizeof (ds64)) || ! isId (ds64, "ds64"))
            return std::nullopt;
        const auto length = (juce::int64) readLE32 (ds64 + 4);
        const auto chunkEnd = pos + 8 + length + (length & 1);
        if (length < 28 || chunkEnd > walk.fileSize)
            return std::nullopt;
        end = 8 + (juce::int64) std::min<juce::uint64> (juce::ByteOrder::littleEndianInt64 (ds64 + 8), (juce::uint64) walk.fileSize);
        rf64DataBytes = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        walk.keep (pos, chunkEnd);
        pos = chunkEnd;
    }

    end = std::min (end, walk.fileSize);
    while (pos + 8 <= end)
    {
        char chunk[8];
        if (! readAt (walk.in, pos, chunk, 8))
            break;
        const auto length = (juce::int64) readLE32 (chunk + 4);
        auto chunkEnd = pos + 8 + length + (length & 1);
        if (isId (chunk, "data"))
        {
            if (rf64 && rf64DataBytes > 0)
            {
                const auto bytes = std::min (rf64DataBytes, walk.fileSize);
                chunkEnd = pos + 8 + bytes + (bytes & 1);
            }
            walk.gotData = walk.gotData || walk.gotFormat;  // the reader measures data by the format before it
            if (! walk.keep (pos, chunkEnd))
                return std::nullopt;
        }
        else if (isId (chunk, "fmt "))
        {
            if (length < 16 || pos + 8 + length > walk.fileSize || ! channelsCanBeLaidOut (walk.in, pos, length))
                return std::nullopt;
            walk.gotFormat = true;
            if (! walk.keep (pos, chunkEnd))
                return std::nullopt;
        }
        else if (pos + 8 + length > walk.fileSize)
        {
            break;
        }
        pos = chunkEnd;
    }
    return walk.finish (rf64, true);
}

std::optional<ChunkLayout> iffChunks (Walk& walk)
{
    auto& header = walk.layout.header;
    if (! isId (header.data(), "FORM") || ! (isId (header.data() + 8, "AIFF") || isId (header.data() + 8, "AIFC")))
        return std::nullopt;

    const auto end = std::min (8 + (juce::int64) readBE32 (header.data() + 4), walk.fileSize);
    juce::int64 pos = 12;
    while (pos + 8 <= end)
    {
        char chunk[8];
        if (! readAt (walk.in, pos, chunk, 8))
            break;
        const auto bodyEnd = pos + 8 + (juce::int64) readBE32 (chunk + 4);
        // The reader steps to the next even position after each chunk; chunks kept from even
        // positions stay at even positions in the view.
        const auto next = bodyEnd + (bodyEnd & 1);
        if (isId (chunk, "SSND"))
        {
            walk.gotData = walk.gotData || walk.gotFormat;
            if (! walk.keep (pos, next))
                return std::nullopt;
        }
        else if (isId (chunk, "COMM"))
        {
            if (bodyEnd - pos - 8 < 18 || bodyEnd > walk.fileSize)
                return std::nullopt;
            walk.gotFormat = true;
            if (! walk.keep (pos, next))
                return std::nullopt;
        }
        else if (bodyEnd > walk.fileSize)
        {
            break;
        }
        pos = next;
    }
    return walk.finish (false, false);
}
} // namespace

juce::int64 ChunkLayout::totalLength() const
{
    juce::int64 sum = (juce::int64) header.size();
    for (auto& r : ranges)
        sum += r.length;
    return sum;
}

std::optional<ChunkLayout> soundChunksOf (juce::InputStream& in, juce::int64 fileSize, ChunkFamily family)
{
    Walk walk { in, fileSize, {} };
    if (fileSize < 12 || ! readAt (in, 0, walk.layout.header.data(), 12))
        return std::nullopt;
    return family == ChunkFamily::riff ? riffChunks (walk) : iffChunks (walk);
}

ChunkViewStream::ChunkViewStream (std::unique_ptr<juce::InputStream> file, ChunkLayout chunks)
    : source (std::move (file)), layout (std::move (chunks))
{
    total = (juce::int64) layout.header.size();
    for (auto& r : layout.ranges)
    {
        starts.push_back (total);
        total += r.length;
    }
}

bool ChunkViewStream::setPosition (juce::int64 pos)
{
    position = juce::jlimit<juce::int64> (0, total, pos);
    return true;
}

int ChunkViewStream::read (void* dest, int bytes)
{
    auto* out = static_cast<char*> (dest);
    int done = 0;
    while (done < bytes && position < total)
    {
        const auto headerSize = (juce::int64) layout.header.size();
        if (position < headerSize)
        {
            const auto n = (int) std::min<juce::int64> (bytes - done, headerSize - position);
            std::memcpy (out + done, layout.header.data() + position, (size_t) n);
            done += n;
            position += n;
            continue;
        }
        const auto index = (size_t) (std::upper_bound (starts.begin(), starts.end(), position) - starts.begin()) - 1;
        const auto& range = layout.ranges[index];
        const auto offset = position - starts[index];
        const auto wanted = (int) std::min<juce::int64> (bytes - done, range.length - offset);
        if (! source->setPosition (range.from + offset))
            break;
        const int got = source->read (out + done, wanted);
        if (got <= 0)
            break;
        done += got;
        position += got;
        if (got < wanted)
            break;
    }
    return done;
}
} // namespace vd
