#include "core/MidiFileWriter.h"

#include <cstdio>

namespace vd
{
namespace
{
    class ByteWriter
    {
    public:
        explicit ByteWriter (std::vector<std::uint8_t>& out) : bytes (out) {}

        void byte (int b) { bytes.push_back ((std::uint8_t) b); }
        void raw (const std::uint8_t* data, std::size_t size) { bytes.insert (bytes.end(), data, data + size); }
        void text (const char* s) { raw (reinterpret_cast<const std::uint8_t*> (s), 4); }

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

        /** Seven bits a byte, most significant first, the high bit set on all but the last. */
        void variableLength (std::uint32_t v)
        {
            std::uint8_t groups[5];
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
        std::vector<std::uint8_t>& bytes;
    };

    void writeTrack (ByteWriter& out, std::vector<std::uint8_t>& bytes, const MidiTrack& track)
    {
        out.text ("MTrk");
        auto lengthAt = bytes.size();
        out.bigEndian32 (0);  // filled in below
        auto dataStart = bytes.size();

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

        auto length = (std::uint32_t) (bytes.size() - dataStart);
        for (int i = 0; i < 4; ++i)
            bytes[lengthAt + (std::size_t) i] = (std::uint8_t) (length >> (24 - 8 * i));
    }
} // namespace

std::vector<std::uint8_t> midiFileBytes (const std::vector<MidiTrack>& tracks)
{
    std::size_t events = 0;
    for (auto& t : tracks)
        events += t.events.size();

    std::vector<std::uint8_t> bytes;
    bytes.reserve (14 + tracks.size() * 64 + events * 5);
    ByteWriter out (bytes);
    out.text ("MThd");
    out.bigEndian32 (6);
    out.bigEndian16 (1);
    out.bigEndian16 ((int) tracks.size());
    out.bigEndian16 (midiTicksPerQuarter);
    for (auto& t : tracks)
        writeTrack (out, bytes, t);
    return bytes;
}

juce::String saveFileSafely (const void* data, std::size_t size, const juce::File& destination)
{
    if (destination == juce::File() || destination.isDirectory())
        return {};

    // The temporary name sits in the destination's folder, so the final move is one rename.
    juce::TemporaryFile temp (destination, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return {};
        if (! out.write (data, size))
            return {};
        out.flush();  // also syncs to the disk: a full disk shows here at the latest
        if (out.getStatus().failed())
            return {};
    }

    // On failure the destination keeps what it held and `temp` removes the temporary file.
   #if JUCE_WINDOWS
    auto moved = temp.getFile().replaceFileIn (destination);
   #else
    // rename() alone: File::moveFileTo would fall back to a copy that is not atomic.
    auto moved = std::rename (temp.getFile().getFullPathName().toRawUTF8(),
                              destination.getFullPathName().toRawUTF8())
                 == 0;
   #endif
    return moved ? destination.getFullPathName() : juce::String();
}

juce::String saveMidiFile (const juce::MidiFile& midi, const juce::File& destination)
{
    juce::MemoryOutputStream bytes;
    if (! midi.writeTo (bytes, 1))
        return {};
    return saveFileSafely (bytes.getData(), bytes.getDataSize(), destination);
}
} // namespace vd
