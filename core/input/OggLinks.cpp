#include "core/input/OggLinks.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace vd
{
namespace
{
// An Ogg page header: "OggS", version, flags, granule position (8), serial (4), sequence (4),
// checksum (4), segment count; the segment table follows.
constexpr int pageHeaderBytes = 27;
constexpr int firstPageFlag = 0x02;
// A Vorbis identification header: type 1, "vorbis", version (4), channels (1), rate (4).
constexpr int idChannelsAt = 11, idRateAt = 12, idFieldsEnd = 16;

struct VorbisFormat
{
    int channels = 0;
    juce::uint32 rate = 0;
    bool operator== (const VorbisFormat& o) const { return channels == o.channels && rate == o.rate; }
};

// A page's header, segment table and the identification fields of its first packet: the most
// the check needs to see from where a page begins.
constexpr int mostNeeded = pageHeaderBytes + 255 + idFieldsEnd;

/** What the page whose bytes begin at `page` (`size` of them available) begins: nothing when it
    is not the first page of a Vorbis stream, a format of 0 channels when the header is cut too
    short to read. */
std::optional<VorbisFormat> vorbisStartAt (const char* page, size_t size)
{
    if (size < (size_t) pageHeaderBytes || page[4] != 0 || (page[5] & firstPageFlag) == 0)
        return std::nullopt;
    const auto segments = (size_t) (juce::uint8) page[26];
    const auto body = (size_t) pageHeaderBytes + segments;
    if (body > size)
        return VorbisFormat {};
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; ++i)
        bodyLength += (juce::uint8) page[(size_t) pageHeaderBytes + i];
    const auto available = std::min (bodyLength, size - body);
    const char* packet = page + body;
    constexpr const char* magic = "\x01vorbis";
    if (std::memcmp (packet, magic, std::min<size_t> (available, 7)) != 0 || available == 0)
        return std::nullopt;
    if (available < (size_t) idFieldsEnd)
        return VorbisFormat {};
    return VorbisFormat { (juce::uint8) packet[idChannelsAt], juce::ByteOrder::littleEndianInt (packet + idRateAt) };
}
} // namespace

juce::int64 oggFormatChangeAt (juce::InputStream& in)
{
    // Read in blocks; each block carries the last bytes of the one before, so a page that begins
    // near a block's end is seen whole in the next.
    constexpr size_t blockBytes = 1 << 16;
    std::vector<char> window (blockBytes + mostNeeded);
    if (! in.setPosition (0))
        return -1;
    juce::int64 windowStart = 0;
    size_t filled = 0;
    std::optional<VorbisFormat> first;
    for (;;)
    {
        const int got = in.read (window.data() + filled, (int) (window.size() - filled));
        filled += (size_t) std::max (got, 0);
        const bool atEnd = got <= 0;
        // Pages that begin before `limit` are seen with all the bytes they need (or all there are).
        const size_t limit = atEnd ? filled : (filled > (size_t) mostNeeded ? filled - (size_t) mostNeeded : 0);
        for (size_t at = 0; at < limit && at + 4 <= filled; ++at)
        {
            if (std::memcmp (window.data() + at, "OggS", 4) != 0)
                continue;
            const auto format = vorbisStartAt (window.data() + at, filled - at);
            if (! format)
                continue;
            if (format->channels == 0 || (first && ! (*format == *first)))
                return windowStart + (juce::int64) at;
            if (! first)
                first = format;
        }
        if (atEnd)
            return -1;
        std::memmove (window.data(), window.data() + limit, filled - limit);
        windowStart += (juce::int64) limit;
        filled -= limit;
    }
}
} // namespace vd
