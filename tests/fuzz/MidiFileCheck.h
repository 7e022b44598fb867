#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An independent reading of a Standard MIDI File's bytes, strict where the format is: a reader
// of the written file must not meet anything this refuses. Written from the format's own rules
// (chunks, variable-length quantities of at most four bytes, running status, meta and system
// exclusive lengths, one end-of-track event closing each track), not from our writer.
namespace vdfuzz
{
class MidiFileCheck
{
public:
    /** Null when the bytes are a valid file, else what is wrong with them. */
    static const char* problemOf (const std::vector<std::uint8_t>& bytes)
    {
        MidiFileCheck c { bytes };
        return c.file();
    }

private:
    explicit MidiFileCheck (const std::vector<std::uint8_t>& b) : bytes (b) {}

    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;

    bool has (std::size_t n) const { return bytes.size() - at >= n; }

    std::uint32_t big (int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | bytes[at++];
        return v;
    }

    bool tag (const char* name)
    {
        if (! has (4))
            return false;
        for (int i = 0; i < 4; ++i)
            if (bytes[at + (std::size_t) i] != (std::uint8_t) name[i])
                return false;
        at += 4;
        return true;
    }

    /** A variable-length quantity inside [at, end): at most four bytes, the last without bit 7. */
    bool quantity (std::size_t end, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (at >= end)
                return false;
            auto b = bytes[at++];
            value = (value << 7) | (b & 0x7fu);
            if ((b & 0x80u) == 0)
                return true;
        }
        return false;
    }

    const char* file()
    {
        if (! tag ("MThd") || ! has (4) || big (4) != 6 || ! has (6))
            return "no MThd chunk of length 6";
        const auto format = big (2);
        const auto tracks = big (2);
        const auto division = big (2);
        if (format > 2 || tracks == 0 || (format == 0 && tracks != 1))
            return "format and track count do not agree";
        if (division == 0)
            return "a division of 0";
        for (std::uint32_t t = 0; t < tracks; ++t)
            if (auto* problem = track())
                return problem;
        return at == bytes.size() ? nullptr : "bytes after the last track";
    }

    const char* track()
    {
        if (! tag ("MTrk") || ! has (4))
            return "a track chunk is missing";
        const auto length = big (4);
        if (! has (length))
            return "a track chunk is longer than the file";
        const auto end = at + length;
        std::uint8_t running = 0;
        while (at < end)
        {
            std::uint32_t delta = 0;
            if (! quantity (end, delta))
                return "a delta time longer than four bytes or cut off";
            if (at >= end)
                return "a delta time without its event";
            auto status = bytes[at];
            if (status >= 0x80)
                ++at;
            else if (running == 0)
                return "running status without a status before it";
            else
                status = running;

            if (status == 0xff)
            {
                if (at >= end)
                    return "a meta event cut off";
                const auto type = bytes[at++];
                std::uint32_t size = 0;
                if (! quantity (end, size) || end - at < size)
                    return "a meta event longer than its track";
                at += size;
                if (type == 0x2f)
                    return at == end && size == 0 ? nullptr : "end of track before the track's end";
                running = 0;
            }
            else if (status == 0xf0 || status == 0xf7)
            {
                std::uint32_t size = 0;
                if (! quantity (end, size) || end - at < size)
                    return "a system exclusive event longer than its track";
                at += size;
                running = 0;
            }
            else if (status >= 0xf0)
                return "a system message that a file cannot hold";
            else
            {
                const std::size_t dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
                if (end - at < dataBytes)
                    return "a channel message cut off";
                for (std::size_t i = 0; i < dataBytes; ++i)
                    if (bytes[at++] >= 0x80)
                        return "a channel message's data byte above 127";
                running = status;
            }
        }
        return "a track without its end-of-track event";
    }
};
} // namespace vdfuzz
