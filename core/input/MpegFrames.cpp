#include "core/input/MpegFrames.h"

namespace vd
{
namespace
{
// How far past the tag a decoder looks for its first frame.
constexpr int searchBytes = 32768 + 4;
} // namespace

int mpegSamplesPerFrame (juce::uint32 header, double sampleRate)
{
    if ((header & 0xffe00000u) != 0xffe00000u)
        return 0;
    const auto version = (header >> 19) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const auto layer = (header >> 17) & 3;    // 1: III, 2: II, 3: I, 0: reserved
    const auto rateIndex = (header >> 10) & 3;
    if (version == 1 || layer == 0 || rateIndex == 3 || ((header >> 12) & 15) == 15)
        return 0;
    static constexpr int mpeg1Rates[] = { 44100, 48000, 32000 };
    const int divisor = version == 3 ? 1 : (version == 2 ? 2 : 4);
    if (mpeg1Rates[rateIndex] / divisor != (int) sampleRate)
        return 0;
    if (layer == 3)
        return 384;
    return (layer == 1 && version != 3) ? 576 : 1152;
}

int mpegSamplesPerFrame (juce::InputStream& in, double sampleRate)
{
    char tag[10];
    const auto start = in.getPosition();
    if (in.read (tag, 10) == 10 && juce::String (tag, 3) == "ID3")
    {
        // Four 7-bit bytes of size after the ten of the tag's header, ten more with a footer.
        const auto size = ((tag[6] & 0x7f) << 21) | ((tag[7] & 0x7f) << 14) | ((tag[8] & 0x7f) << 7) | (tag[9] & 0x7f);
        in.setPosition (start + 10 + size + ((tag[5] & 0x10) != 0 ? 10 : 0));
    }
    else
    {
        in.setPosition (start);
    }

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, searchBytes);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (b[i] == 0xff)
            if (const int samples = mpegSamplesPerFrame (juce::ByteOrder::bigEndianInt (b + i), sampleRate); samples > 0)
                return samples;
    return 0;
}
} // namespace vd
