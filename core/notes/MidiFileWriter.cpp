#include "core/notes/MidiFileWriter.h"

#include "core/platform/SafeSave.h"

#include <algorithm>
#include <cstring>

namespace vd
{
namespace
{
    /** Writes into a buffer sized beforehand for the worst case, so no byte is checked for room. */
    class ByteWriter
    {
    public:
        explicit ByteWriter (std::uint8_t* start) : at (start) {}

        std::uint8_t* position() const { return at; }
        void byte (int b) { *at++ = (std::uint8_t) b; }
        void raw (const std::uint8_t* data, std::size_t size)
        {
            std::memcpy (at, data, size);
            at += size;
        }
        void tag (const char* fourLetters) { raw (reinterpret_cast<const std::uint8_t*> (fourLetters), 4); }

        void bigEndian32 (std::uint32_t v)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                byte ((int) ((v >> shift) & 0xff));
        }

        void bigEndian16 (int v)
        {
            byte ((v >> 8) & 0xff);
            byte (v & 0xff);
        }

        /** Seven bits a byte, most significant first, the high bit set on all but the last. A
            quantity has at most four bytes: larger values are held at the largest. */
        void variableLength (std::uint32_t v)
        {
            v = std::min (v, (std::uint32_t) highestTick);
            std::uint8_t groups[4];
            int n = 0;
            do
            {
                groups[n++] = (std::uint8_t) (v & 0x7f);
                v >>= 7;
            } while (v != 0);
            while (n > 1)
                byte (groups[--n] | 0x80);
            byte (groups[0]);
        }

    private:
        std::uint8_t* at;
    };

    constexpr std::size_t longestDelta = 4;

    std::size_t mostBytesOf (const MidiTrack& track)
    {
        std::size_t n = 8 + track.events.size() * (longestDelta + 3) + longestDelta + 3;
        for (auto& m : track.opening)
            n += longestDelta + (std::size_t) m.getRawDataSize();
        return n;
    }

    void writeTrack (ByteWriter& out, const MidiTrack& track)
    {
        out.tag ("MTrk");
        auto* length = out.position();
        out.bigEndian32 (0);  // filled in below
        auto* dataStart = out.position();

        // Running status as the framework writes it: a channel status equal to the previous
        // event's is left out, never on the track's first event.
        int lastStatus = -1;
        int lastTick = 0;
        for (auto& m : track.opening)
        {
            out.variableLength (0);
            out.raw (m.getRawData(), (std::size_t) m.getRawDataSize());
            lastStatus = m.getRawData()[0];
        }
        for (auto& e : track.events)
        {
            out.variableLength ((std::uint32_t) std::max (0, e.tick - lastTick));
            lastTick = e.tick;
            if (e.bytes[0] == lastStatus && e.size > 1)
                out.raw (e.bytes + 1, (std::size_t) e.size - 1);
            else
                out.raw (e.bytes, e.size);
            lastStatus = e.bytes[0];
        }
        out.variableLength (0);
        const std::uint8_t endOfTrack[] = { 0xff, 0x2f, 0x00 };
        out.raw (endOfTrack, sizeof endOfTrack);

        ByteWriter (length).bigEndian32 ((std::uint32_t) (out.position() - dataStart));
    }
} // namespace

std::vector<std::uint8_t> midiFileBytes (const std::vector<MidiTrack>& tracks)
{
    std::size_t most = 14;
    for (auto& t : tracks)
        most += mostBytesOf (t);

    std::vector<std::uint8_t> bytes (most);
    ByteWriter out (bytes.data());
    out.tag ("MThd");
    out.bigEndian32 (6);
    out.bigEndian16 (1);
    out.bigEndian16 ((int) tracks.size());
    out.bigEndian16 (midiTicksPerQuarter);
    for (auto& t : tracks)
        writeTrack (out, t);
    bytes.resize ((std::size_t) (out.position() - bytes.data()));
    return bytes;
}

juce::String saveMidiFile (const juce::MidiFile& midi, const juce::File& destination)
{
    juce::MemoryOutputStream bytes;
    if (! midi.writeTo (bytes, 1))
        return {};
    return saveFileSafely (bytes.getData(), bytes.getDataSize(), destination);
}
} // namespace vd
