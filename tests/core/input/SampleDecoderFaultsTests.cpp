// Compressed files that make a decoder change its format midway, claim what they do not hold or
// count their frames wrongly: each loads what its decoder really delivers.
#include <gtest/gtest.h>

#include "core/input/SampleFile.h"
#include "core/platform/AudioDecoders.h"
#include "tests/AudioFiles.h"

using vdtest::TempDir;

namespace
{
/** The formats the processor registers, in its order. */
struct Formats
{
    juce::AudioFormatManager manager;
    Formats()
    {
        manager.registerBasicFormats();
        vd::platform::registerSystemDecoders (manager);
    }
    vd::LoadedSample read (const juce::File& file) { return vd::readSample (manager, file); }
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

/** A raw AAC (ADTS) stream of a sine tone per channel, made by the tone script and ffmpeg. */
juce::MemoryBlock adtsTone (const TempDir& dir, const juce::String& name, int rate, double seconds,
                            const juce::String& freqs)
{
    auto wav = dir.child (name + ".wav");
    auto aac = dir.child (name + ".aac");
    EXPECT_TRUE (vdtest::makeTone (wav, rate, seconds, freqs));
    EXPECT_TRUE (vdtest::ffmpegConvert (wav, aac, { "-c:a", "aac", "-b:a", "96k", "-f", "adts" }));
    return bytesOf (aac);
}
} // namespace

TEST (DecoderFaults, AnAacStreamWhoseFormatChangesMidwayLoadsEachPartAsItIs)
{
    // Two ADTS streams joined end to end, as `cat` joins them: the decoder's channel count (and in
    // the last case its rate) changes where the second begins. Each part is 0.5 s of tone; the
    // loaded sample keeps the first part's rate and channel count: a mono part fills both
    // channels of a stereo sample, a stereo part of a mono sample gives its left channel.
    TempDir dir;
    struct Part
    {
        int rate;
        const char* freqs;
        double left, right;
    };
    struct Case
    {
        const char* name;
        Part first, second;
    };
    const Case cases[] = {
        { "stereo then mono", { 44100, "440,660", 440, 660 }, { 44100, "880", 880, 880 } },
        { "mono then stereo", { 44100, "880", 880, 880 }, { 44100, "440,660", 440, 440 } },
        { "stereo then mono at half the rate", { 44100, "440,660", 440, 660 }, { 22050, "880", 880, 880 } },
    };
    int index = 0;
    for (auto& c : cases)
    {
        auto joined = adtsTone (dir, "a" + juce::String (index), c.first.rate, 0.5, c.first.freqs);
        const auto second = adtsTone (dir, "b" + juce::String (index), c.second.rate, 0.5, c.second.freqs);
        joined.append (second.getData(), second.getSize());
        for (auto* ext : { ".aac", ".m4a" })
        {
            auto file = dir.child ("joined" + juce::String (index) + ext);
            ASSERT_TRUE (file.replaceWithData (joined.getData(), joined.getSize()));
            Formats formats;
            auto loaded = formats.read (file);
            ASSERT_NE (loaded.buffer, nullptr) << c.name << ext;
            const double rate = c.first.rate;
            EXPECT_DOUBLE_EQ (loaded.rate, rate) << c.name << ext;
            // One second of tone; each ADTS stream adds its encoder's priming and padding (a
            // frame or two of 1024 samples at its own rate).
            EXPECT_GE (loaded.length, (int) rate) << c.name << ext;
            EXPECT_LE (loaded.length, (int) (rate * 1.2)) << c.name << ext;
            auto& b = *loaded.buffer;
            const int q = (int) rate / 8;  // away from the ends and the join
            EXPECT_NEAR (vdtest::frequencyOf (b, 0, rate, q, 3 * q), c.first.left, 8.0) << c.name << ext;
            EXPECT_NEAR (vdtest::frequencyOf (b, 1, rate, q, 3 * q), c.first.right, 8.0) << c.name << ext;
            EXPECT_NEAR (vdtest::frequencyOf (b, 0, rate, 5 * q, 7 * q), c.second.left, 8.0) << c.name << ext;
            EXPECT_NEAR (vdtest::frequencyOf (b, 1, rate, 5 * q, 7 * q), c.second.right, 8.0) << c.name << ext;
            EXPECT_NEAR (vdtest::rmsOf (b, 1, 5 * q, 7 * q), 0.5 / std::sqrt (2.0), 0.05) << c.name << ext;
        }
        ++index;
    }
}

namespace
{
/** A FLAC file that is only its stream information block, claiming `totalSamples` frames of
    stereo 16-bit audio at `rate`, followed by `tail` bytes of zeros. */
juce::MemoryBlock flacWithoutFrames (juce::uint32 rate, juce::uint64 totalSamples, int tail)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const juce::uint8 header[] = { 0x80, 0, 0, 34 };  // last block, type 0 (stream information), 34 bytes
    out.write (header, sizeof (header));
    const juce::uint8 blockSizes[] = { 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0 };  // 4096 twice, frame sizes unknown
    out.write (blockSizes, sizeof (blockSizes));
    // 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of total samples: 64 bits.
    const juce::uint64 packed = ((juce::uint64) rate << 44) | ((juce::uint64) 1 << 41) | ((juce::uint64) 15 << 36)
                                | (totalSamples & 0xfffffffffull);
    for (int i = 8; --i >= 0;)
        out.writeByte ((char) ((packed >> (8 * i)) & 0xff));
    out.writeRepeatedByte (0, 16);  // the digest: unknown
    out.writeRepeatedByte (0, (size_t) tail);
    return out.getMemoryBlock();
}

/** A decoder as the framework's FLAC reader behaves on a file of stream information alone: it
    reads the whole file while it opens, then answers every read with zeros as if all was well. */
class DrainedAtOpenFormat final : public juce::AudioFormat
{
public:
    DrainedAtOpenFormat() : juce::AudioFormat ("drained at open", ".drained") {}
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override
    {
        struct Reader final : juce::AudioFormatReader
        {
            explicit Reader (juce::InputStream* s) : juce::AudioFormatReader (s, "drained at open")
            {
                char bytes[4096];
                while (input->read (bytes, sizeof (bytes)) > 0) {}
                sampleRate = 768000;
                numChannels = 2;
                bitsPerSample = 16;
                lengthInSamples = 768000 * 600;
            }
            bool readSamples (int* const* dest, int channels, int offset, juce::int64, int count) override
            {
                for (int ch = 0; ch < channels; ++ch)
                    if (dest[ch] != nullptr)
                        std::fill (dest[ch] + offset, dest[ch] + offset + count, 0);
                return true;
            }
        };
        return new Reader (in);
    }
};
} // namespace

TEST (DecoderFaults, ADecoderThatMeetsTheEndWhileOpeningCostsOnlyWhatTheFileHolds)
{
    // 50 bytes that claim 600 s at 768 kHz (460 800 000 frames): the decoder has read the whole
    // file before the first frame is asked for, and what it gives after that is padding.
    TempDir dir;
    const auto bytes = flacWithoutFrames (768000, 768000ull * 600, 8);
    ASSERT_EQ (bytes.getSize(), 50u);
    struct Case
    {
        const char* name;
        bool framework;  // the framework's FLAC reader, else the reader above
    };
    for (auto c : { Case { "no frames.flac", true }, Case { "no frames.drained", false } })
    {
        auto file = dir.child (c.name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        Formats formats;
        if (! c.framework)
            formats.manager.registerFormat (new DrainedAtOpenFormat(), false);
        auto loaded = formats.read (file);
        if (loaded.buffer == nullptr)
            continue;  // refusing it is as good
        // Whatever is taken is silence of a fraction of a second, never the claimed ten minutes.
        EXPECT_LT (loaded.length, 768000 / 2) << c.name;
        EXPECT_LT (loaded.buffer->getNumSamples(), 768000 / 2) << c.name;
        EXPECT_EQ (loaded.buffer->getMagnitude (0, loaded.length), 0.0f) << c.name;
    }
}

TEST (DecoderFaults, ACompressedFileIsBelievedNoFurtherThanItsSizeCouldHold)
{
    // 90 bytes found by fuzzing, after which the framework's FLAC reader answers every read with
    // zeros: it took 4.2 GB. The densest FLAC frame packs 65,535 samples of a constant 4-bit value
    // into 12 bytes (8 of header, 2 of subframe, 2 of check), so no 90-byte file holds more than
    // 90 x 65,535 / 12 frames (491,512.5; 491,580 rounding the rate a byte up to 5,462).
    auto damaged = vdtest::sourceDir().getChildFile ("tests/fuzz/corpus/sample_flac/90-bytes-answered-with-zeros-after-a-seek");
    ASSERT_EQ (damaged.getSize(), 90);
    TempDir dir;
    auto file = dir.child ("damaged.flac");
    ASSERT_TRUE (damaged.copyFileTo (file));
    Formats formats;
    auto loaded = formats.read (file);
    if (loaded.buffer != nullptr)
    {
        EXPECT_LE (loaded.buffer->getNumSamples(), 90 * 5462);
    }

    // Ten minutes of digital silence, the most a compressed file packs, still load whole.
    auto silence = dir.child ("silence.flac");
    ASSERT_TRUE (vdtest::runTool ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "anullsrc=r=48000:cl=stereo", "-t", "600", "-c:a", "flac",
                                    silence.getFullPathName() }).ok);
    auto whole = formats.read (silence);
    ASSERT_NE (whole.buffer, nullptr);
    EXPECT_EQ (whole.length, 48000 * 600);
}

TEST (DecoderFaults, LowRateMp3sLoadAtTheirRealLength)
{
    // Two seconds of tone, encoded by LAME. Below 32 kHz an MP3 is MPEG-2 or 2.5, whose frames
    // hold 576 samples instead of the 1152 of MPEG-1. The decoder delivers the encoder's delay
    // and padding too (LAME: 576 + 529 samples at the start, less than a frame at the end), so
    // the loaded length lies between 2 s and 2 s plus two frames of 1152 samples.
    TempDir dir;
    struct Case
    {
        int rate;
        const char* channels;
    };
    const Case cases[] = { { 22050, "1" }, { 22050, "2" }, { 16000, "1" }, { 24000, "2" }, { 8000, "1" },
                           { 11025, "2" }, { 12000, "1" }, { 44100, "2" }, { 32000, "1" } };
    for (auto& c : cases)
    {
        const auto name = juce::String (c.rate) + "Hz " + c.channels + "ch";
        auto wav = dir.child (name + ".wav");
        ASSERT_TRUE (vdtest::makeTone (wav, c.rate, 2.0, juce::String (c.channels) == "1" ? "440" : "440,660"));
        auto mp3 = dir.child (name + ".mp3");
        ASSERT_TRUE (vdtest::ffmpegConvert (wav, mp3, { "-c:a", "libmp3lame", "-b:a", "32k" })) << name;

        Formats formats;
        auto loaded = formats.read (mp3);
        ASSERT_NE (loaded.buffer, nullptr) << name;
        EXPECT_DOUBLE_EQ (loaded.rate, c.rate) << name;
        EXPECT_GE (loaded.length, 2 * c.rate) << name;
        EXPECT_LE (loaded.length, 2 * c.rate + 2 * 1152) << name;
        // The tone runs to the end of what was loaded, less the padding.
        EXPECT_NEAR (vdtest::rmsOf (*loaded.buffer, 0, 2 * c.rate - c.rate / 4, 2 * c.rate - c.rate / 8),
                     0.5 / std::sqrt (2.0), 0.1)
            << name;
    }
}

namespace
{
/** A stream information block (not the last), claiming `totalSamples` frames of `channels`
    channels of `bits`-bit audio at `rate`, blocks of 4096 frames. */
juce::MemoryBlock flacStreamInfo (juce::uint32 rate, int channels, int bits, juce::uint64 totalSamples)
{
    juce::MemoryOutputStream out;
    const juce::uint8 header[] = { 0, 0, 0, 34 };  // type 0 (stream information), 34 bytes
    out.write (header, sizeof (header));
    const juce::uint8 blockSizes[] = { 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0 };
    out.write (blockSizes, sizeof (blockSizes));
    const juce::uint64 packed = ((juce::uint64) rate << 44) | ((juce::uint64) (channels - 1) << 41)
                                | ((juce::uint64) (bits - 1) << 36) | (totalSamples & 0xfffffffffull);
    for (int i = 8; --i >= 0;)
        out.writeByte ((char) ((packed >> (8 * i)) & 0xff));
    out.writeRepeatedByte (0, 16);
    return out.getMemoryBlock();
}
} // namespace

TEST (DecoderFaults, AFlacWhoseFormatChangesAfterOpeningKeepsWhatWasChecked)
{
    // Two seconds of stereo tone at 8 kHz, encoded by ffmpeg, with two blocks put in after its
    // stream information: a stream information block that claims no length (the decoder reads
    // its 34 bytes all the same, finds the claim short and stops the opening's metadata pass
    // there, unfinished) and one of another format, which the decoder then meets at the first
    // read; the framework's reader takes its rate, channel count and sample width. The loaded sample is either nothing or the sound checked at open: 8 kHz,
    // 440 Hz left, 660 Hz right, at the tone's level.
    TempDir dir;
    auto wav = dir.child ("tone.wav");
    ASSERT_TRUE (vdtest::makeTone (wav, 8000, 2.0, "440,660"));
    auto flac = dir.child ("tone.flac");
    ASSERT_TRUE (vdtest::ffmpegConvert (wav, flac));
    const auto original = bytesOf (flac);
    ASSERT_GT (original.getSize(), 42u);
    ASSERT_EQ (static_cast<const char*> (original.getData())[4] & 0x80, 0);  // more blocks follow

    struct Case
    {
        const char* name;
        juce::uint32 rate;
        int channels, bits;
    };
    const Case cases[] = {
        { "another rate", 44100, 2, 16 },
        { "one channel", 8000, 1, 16 },
        { "another width", 8000, 2, 24 },
        { "a rate no audio has", 2, 2, 16 },
    };
    for (auto& c : cases)
    {
        juce::MemoryOutputStream damaged;
        damaged.write (original.getData(), 42);  // "fLaC" and the stream information
        damaged.writeRepeatedByte (0, 4 + 34);   // a stream information block that claims no length
        damaged << flacStreamInfo (c.rate, c.channels, c.bits, 16000);
        damaged.write (static_cast<const char*> (original.getData()) + 42, original.getSize() - 42);
        auto file = dir.child (juce::String (c.name) + ".flac");
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getDataSize()));
        Formats formats;
        auto loaded = formats.read (file);
        if (loaded.buffer == nullptr)
            continue;  // ending the sample where its format changed: nothing comes before
        EXPECT_DOUBLE_EQ (loaded.rate, 8000.0) << c.name;
        ASSERT_GE (loaded.length, 8000) << c.name;
        EXPECT_NEAR (vdtest::frequencyOf (*loaded.buffer, 0, 8000, 2000, 6000), 440.0, 8.0) << c.name;
        EXPECT_NEAR (vdtest::frequencyOf (*loaded.buffer, 1, 8000, 2000, 6000), 660.0, 8.0) << c.name;
        EXPECT_NEAR (vdtest::rmsOf (*loaded.buffer, 1, 2000, 6000), 0.5 / std::sqrt (2.0), 0.05) << c.name;
    }
}

TEST (DecoderFaults, AChainedOggWhoseFormatChangesEndsAtTheChange)
{
    // Two Ogg Vorbis files joined with `cat` make one chained stream. The framework's reader
    // takes the first link's channel count and rate for the whole stream: a mono link after a
    // stereo one makes it read a second channel the decoder does not have (past the end of its
    // channel list), and a link at another rate plays at the first one's. The sample ends where
    // the second link begins: 0.5 s of the first link's tone at its rate. Links of one format
    // stay joined (1 s).
    TempDir dir;
    struct Part
    {
        int rate;
        const char* freqs;
    };
    struct Case
    {
        const char* name;
        Part first, second;
        double seconds;
    };
    const Case cases[] = {
        { "stereo then mono", { 44100, "440,660" }, { 44100, "880" }, 0.5 },
        { "mono then stereo", { 44100, "880" }, { 44100, "440,660" }, 0.5 },
        { "stereo then stereo at half the rate", { 44100, "440,660" }, { 22050, "440,660" }, 0.5 },
        { "stereo then stereo alike", { 44100, "440,660" }, { 44100, "880,1320" }, 1.0 },
    };
    int index = 0;
    for (auto& c : cases)
    {
        juce::MemoryBlock joined;
        for (auto& part : { c.first, c.second })
        {
            const auto name = "part" + juce::String (index++);
            auto wav = dir.child (name + ".wav");
            auto ogg = dir.child (name + ".ogg");
            ASSERT_TRUE (vdtest::makeTone (wav, part.rate, 0.5, part.freqs));
            ASSERT_TRUE (vdtest::ffmpegConvert (wav, ogg, { "-c:a", "libvorbis", "-q:a", "2" }));
            const auto bytes = bytesOf (ogg);
            joined.append (bytes.getData(), bytes.getSize());
        }
        auto file = dir.child (juce::String (c.name) + ".ogg");
        ASSERT_TRUE (file.replaceWithData (joined.getData(), joined.getSize()));
        Formats formats;
        auto loaded = formats.read (file);
        ASSERT_NE (loaded.buffer, nullptr) << c.name;
        const double rate = c.first.rate;
        EXPECT_DOUBLE_EQ (loaded.rate, rate) << c.name;
        EXPECT_NEAR (loaded.length, c.seconds * rate, 0.02 * rate) << c.name;
        const int q = (int) rate / 8;
        const bool stereo = juce::String (c.first.freqs).contains (",");
        EXPECT_NEAR (vdtest::frequencyOf (*loaded.buffer, 0, rate, q, 3 * q), stereo ? 440.0 : 880.0, 8.0) << c.name;
        EXPECT_NEAR (vdtest::frequencyOf (*loaded.buffer, 1, rate, q, 3 * q), stereo ? 660.0 : 880.0, 8.0) << c.name;
    }
}
