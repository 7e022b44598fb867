// WAV and AIFF files whose metadata chunks lie, loop the framework's XML parser or claim more than
// the file holds: the sound loads, promptly and without the memory the chunks claim.
#include <gtest/gtest.h>

#include "core/input/AudioChunks.h"
#include "core/input/SampleFile.h"
#include "core/platform/AudioDecoders.h"
#include "tests/AudioFiles.h"

#include <future>

using vdtest::TempDir;

namespace
{
/** A chunk: four-letter id, size as written (little- or big-endian), body; a pad byte after an
    odd body. `claimed` replaces the size when it is not -1. */
void chunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body, bool bigEndian,
            juce::int64 claimed = -1)
{
    out.write (id, 4);
    const auto size = (juce::uint32) (claimed >= 0 ? claimed : (juce::int64) body.getSize());
    bigEndian ? out.writeIntBigEndian ((int) size) : out.writeInt ((int) size);
    out.write (body.getData(), body.getSize());
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
}

/** A RIFF WAVE file around the chunks written to `body`. */
juce::MemoryBlock riffWave (const juce::MemoryOutputStream& body)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) body.getDataSize() + 4);
    out.write ("WAVE", 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock text (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); }

/** 16-bit mono samples 1, 2, 3 ... n, in the given byte order. */
juce::MemoryBlock countingSamples (int n, bool bigEndian)
{
    juce::MemoryOutputStream out;
    for (int v = 1; v <= n; ++v)
        bigEndian ? out.writeShortBigEndian ((short) v) : out.writeShort ((short) v);
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFmt (juce::uint32 rate)
{
    juce::MemoryOutputStream f;
    f.writeShort (1);  // PCM
    f.writeShort (1);  // mono
    f.writeInt ((int) rate);
    f.writeInt ((int) rate * 2);
    f.writeShort (2);
    f.writeShort (16);
    return f.getMemoryBlock();
}

/** A mono 16-bit 8 kHz WAV of `frames` counting samples, with `before` chunks ahead of the data
    and `after` chunks after it (each written by the callback). */
template <typename Before, typename After>
juce::MemoryBlock wav (int frames, Before before, After after)
{
    juce::MemoryOutputStream body;
    chunk (body, "fmt ", wavFmt (8000), false);
    before (body);
    chunk (body, "data", countingSamples (frames, false), false);
    after (body);
    return riffWave (body);
}

juce::MemoryBlock aiffComm (int frames, int channels = 1, int bits = 16)
{
    juce::MemoryOutputStream c;
    c.writeShortBigEndian ((short) channels);
    c.writeIntBigEndian (frames);
    c.writeShortBigEndian ((short) bits);
    const juce::uint8 rate8k[] = { 0x40, 0x0b, 0xfa, 0, 0, 0, 0, 0, 0, 0 };  // 8000 as an 80-bit float
    c.write (rate8k, sizeof (rate8k));
    return c.getMemoryBlock();
}

/** The same as AIFF (big-endian), with `before` chunks between COMM and SSND. */
template <typename Before>
juce::MemoryBlock aiff (int frames, Before before)
{
    juce::MemoryOutputStream body;
    chunk (body, "COMM", aiffComm (frames), true);
    before (body);
    juce::MemoryOutputStream ssnd;
    ssnd.writeIntBigEndian (0);  // offset
    ssnd.writeIntBigEndian (0);  // block size
    ssnd << countingSamples (frames, true);
    chunk (body, "SSND", ssnd.getMemoryBlock(), true);
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) body.getDataSize() + 4);
    out.write ("AIFF", 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

void none (juce::MemoryOutputStream&) {}

/** Loads on another thread, so a loop in the framework fails the test instead of hanging it. */
vd::LoadedSample loadWithin (const juce::File& file, int seconds, bool& finished)
{
    auto task = std::async (std::launch::async, [file]
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        vd::platform::registerSystemDecoders (formats);
        return vd::readSample (formats, file);
    });
    finished = task.wait_for (std::chrono::seconds (seconds)) == std::future_status::ready;
    if (! finished)
    {
        ADD_FAILURE() << file.getFileName() << " still loading after " << seconds << " s";
        std::quick_exit (1);  // the loading thread cannot be stopped; end the run instead of hanging it
    }
    return task.get();
}

/** Writes the bytes to a file of that name in the folder and loads it (see loadWithin). */
vd::LoadedSample loadBytes (const TempDir& dir, const char* name, const juce::MemoryBlock& bytes)
{
    auto file = dir.child (name);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << name;
    bool finished = false;
    return loadWithin (file, 30, finished);
}

/** The counting samples 1, 2, 3 ... as the loader gives them. */
void expectCounting (const vd::LoadedSample& s, int frames, const juce::String& what)
{
    ASSERT_NE (s.buffer, nullptr) << what;
    EXPECT_EQ (s.length, frames) << what;
    EXPECT_DOUBLE_EQ (s.rate, 8000.0) << what;
    for (int i = 0; i < std::min (frames, s.length); ++i)
        ASSERT_EQ (s.buffer->getSample (0, i), (float) (i + 1) / 32768.0f) << what << " frame " << i;
}
} // namespace

TEST (SampleChunks, MetadataChunksNeverStopTheSoundFromLoading)
{
    // The framework's XML parser never ends on a processing instruction inside an element; the
    // bext and other readers allocate what a chunk claims; the AIFF reader reads 65 535 comments
    // from each COMT chunk, whatever its length. None of these chunks carry sound.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int frames;
    };
    auto comments = [] (juce::MemoryOutputStream& out)
    {
        for (int i = 0; i < 100; ++i)
            chunk (out, "COMT", juce::MemoryBlock ("\xff\xff\0\0\0\0\0\0\0\0", 10), true);
    };
    const Case cases[] = {
        { "ixml.wav", wav (150, [] (auto& o) { chunk (o, "iXML", text ("<BWFXML><?x?>a</BWFXML>"), false); }, none), 150 },
        { "axml.wav", wav (150, [] (auto& o) { chunk (o, "axml", text ("<a><?x?>a</a>"), false); }, none), 150 },
        { "ixml after the data.wav", wav (150, none, [] (auto& o) { chunk (o, "iXML", text ("<BWFXML><?x?>a</BWFXML>"), false); }), 150 },
        { "bext claims 2 GB.wav", wav (300, none, [] (auto& o) { chunk (o, "bext", text ("x"), false, 0x7ffffff0); }), 300 },
        { "list claims 4 GB.wav", wav (300, none, [] (auto& o) { chunk (o, "LIST", text ("adtl"), false, 0xfffffff0); }), 300 },
        { "comments.aiff", aiff (300, comments), 300 },
        { "marks.aiff", aiff (300, [] (auto& o) { chunk (o, "MARK", juce::MemoryBlock ("\xff\xff", 2), true); }), 300 },
    };
    TempDir dir;
    for (auto& c : cases)
        expectCounting (loadBytes (dir, c.name, c.bytes), c.frames, c.name);
}

TEST (SampleChunks, AChunkThatClaimsMoreThanTheFileHoldsEndsTheChunkList)
{
    // Ahead of the data such a chunk leaves no sound to load; a format chunk cut short, or too
    // short for its fields, makes the file unreadable.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    juce::MemoryOutputStream shortFmt;
    shortFmt.write ("RIFF\x1c\0\0\0WAVEfmt \x08\0\0\0\1\0\1\0\x40\x1f\0\0data\0\0\0\0", 36);
    const Case cases[] = {
        { "bext before the data.wav", wav (300, [] (auto& o) { chunk (o, "bext", text ("x"), false, 0x7ffffff0); }, none) },
        { "comments before the data.aiff", aiff (300, [] (auto& o) { chunk (o, "COMT", text ("xx"), true, 0x7ffffff0); }) },
        { "short fmt.wav", shortFmt.getMemoryBlock() },
    };
    TempDir dir;
    for (auto& c : cases)
    {
        auto file = dir.child (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        bool finished = false;
        EXPECT_EQ (loadWithin (file, 30, finished).buffer, nullptr) << c.name;
    }
}

TEST (SampleChunks, WavAndAiffShapesThatReadersMeetStillLoad)
{
    // Made by sox and ffmpeg (outside our code): RF64, AIFC, float data, extensible format, a
    // streamed WAV whose sizes are unknown (0xffffffff), and an odd-sized chunk with its pad byte.
    TempDir dir;
    auto tone = dir.child ("tone.wav");
    ASSERT_TRUE (vdtest::makeTone (tone, 8000, 0.5, "440,660"));
    struct Case
    {
        const char* name;
        juce::StringArray ffmpeg;
    };
    const Case cases[] = {
        { "rf64.wav", { "-rf64", "always" } },
        { "float.wav", { "-c:a", "pcm_f32le" } },
        { "24bit.wav", { "-c:a", "pcm_s24le" } },
        { "tagged.wav", { "-metadata", "title=odd", "-metadata", "artist=abc" } },
        { "aifc sowt.aiff", { "-c:a", "pcm_s16le" } },
        { "tagged.aiff", { "-write_id3v2", "1", "-metadata", "title=odd" } },
    };
    for (auto& c : cases)
    {
        auto file = dir.child (c.name);
        ASSERT_TRUE (vdtest::ffmpegConvert (tone, file, c.ffmpeg)) << c.name;
        bool finished = false;
        auto loaded = loadWithin (file, 30, finished);
        ASSERT_NE (loaded.buffer, nullptr) << c.name;
        EXPECT_EQ (loaded.length, 4000) << c.name;
        EXPECT_LT (vdtest::errorFromTone (*loaded.buffer, 0, 8000, 440.0, 4000), 1.0 / 16384) << c.name;
        EXPECT_LT (vdtest::errorFromTone (*loaded.buffer, 1, 8000, 660.0, 4000), 1.0 / 16384) << c.name;
    }

    // A streamed WAV (sizes unknown) and an odd chunk with its pad byte ahead of the data.
    auto streamed = wav (300, [] (auto& o) { chunk (o, "junk", text ("odd"), false); }, none);
    auto* b = static_cast<char*> (streamed.getData());
    std::fill (b + 4, b + 8, (char) 0xff);                            // RIFF size
    std::fill (b + streamed.getSize() - 600 - 4, b + streamed.getSize() - 600, (char) 0xff);  // data size
    auto file = dir.child ("streamed.wav");
    ASSERT_TRUE (file.replaceWithData (streamed.getData(), streamed.getSize()));
    bool finished = false;
    auto loaded = loadWithin (file, 30, finished);
    ASSERT_NE (loaded.buffer, nullptr);
    // Its length is unknown: the reader may take the whole file's size for frames (as it always
    // has), so the frames after the 300 real ones are silence.
    EXPECT_GE (loaded.length, 300);
    EXPECT_LE (loaded.length, (int) streamed.getSize() / 2);
    for (int i = 0; i < loaded.length; ++i)
        ASSERT_EQ (loaded.buffer->getSample (0, i), i < 300 ? (float) (i + 1) / 32768.0f : 0.0f) << i;
}

TEST (SampleChunks, TheFrameworksReadersAreShownOnlyTheSoundChunks)
{
    // What the loader hands the framework's readers holds no metadata chunk, so they read no
    // comment, mark, extension or XML, whatever those claim; the sound reads the same.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        vd::ChunkFamily family;
    };
    auto metadata = [] (juce::MemoryOutputStream& o)
    {
        chunk (o, "bext", text ("a description"), false);
        chunk (o, "iXML", text ("<BWFXML><NOTE>n</NOTE></BWFXML>"), false);
        chunk (o, "LIST", juce::MemoryBlock ("INFOINAM\4\0\0\0name", 16), false);
    };
    auto comments = [] (juce::MemoryOutputStream& o)
    {
        for (int i = 0; i < 3; ++i)
            chunk (o, "COMT", juce::MemoryBlock ("\xff\xff\0\0\0\0\0\0\0\0", 10), true);
        chunk (o, "MARK", juce::MemoryBlock ("\0\1\0\1\0\0\0\0\1m", 10), true);
    };
    const Case cases[] = {
        { "metadata.wav", wav (200, metadata, metadata), vd::ChunkFamily::riff },
        { "comments.aiff", aiff (200, comments), vd::ChunkFamily::iff },
    };
    for (auto& c : cases)
    {
        juce::MemoryInputStream probe (c.bytes, false);
        auto layout = vd::soundChunksOf (probe, (juce::int64) c.bytes.getSize(), c.family);
        ASSERT_TRUE (layout.has_value()) << c.name;
        auto view = std::make_unique<vd::ChunkViewStream> (std::make_unique<juce::MemoryInputStream> (c.bytes, false),
                                                           std::move (*layout));
        std::unique_ptr<juce::AudioFormat> format;
        if (c.family == vd::ChunkFamily::riff)
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (view.release(), true));
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->metadataValues.size(), 0) << c.name << ": " << reader->metadataValues.getDescription();
        EXPECT_EQ (reader->lengthInSamples, 200) << c.name;
        juce::AudioBuffer<float> b (1, 200);
        ASSERT_TRUE (reader->read (&b, 0, 200, 0, true, false)) << c.name;
        EXPECT_EQ (b.getSample (0, 199), 200.0f / 32768.0f) << c.name;
    }
}

namespace
{
/** A 16-bit WAVE_FORMAT_EXTENSIBLE (PCM) WAV whose format chunk claims `channels` (as written,
    16 bits) and `mask`, holding `frames` frames: channel 0 counts 1, 2, 3 ..., channel 1 counts
    down from -1, the others are silent. */
juce::MemoryBlock extensibleWav (juce::uint16 channels, juce::uint32 mask, int frames)
{
    juce::MemoryOutputStream f;
    f.writeShort ((short) 0xfffe);
    f.writeShort ((short) channels);
    f.writeInt (8000);
    f.writeInt (8000 * 2 * channels);
    f.writeShort ((short) (2 * channels));
    f.writeShort (16);
    f.writeShort (22);  // extension size
    f.writeShort (16);  // valid bits
    f.writeInt ((int) mask);
    const juce::uint8 pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };  // KSDATAFORMAT_SUBTYPE_PCM
    f.write (pcm, sizeof (pcm));
    juce::MemoryOutputStream d;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            d.writeShort ((short) (ch == 0 ? i + 1 : ch == 1 ? -(i + 1) : 0));
    juce::MemoryOutputStream body;
    chunk (body, "fmt ", f.getMemoryBlock(), false);
    chunk (body, "data", d.getMemoryBlock(), false);
    return riffWave (body);
}
} // namespace

TEST (SampleChunks, AnExtensibleFormatTheFrameworkCannotLayOutIsRefused)
{
    // The framework's WAV reader names one channel per speaker-mask bit and numbers the rest from
    // 128 upward in a channel type whose values end at 255: 129 or more unnamed channels make it
    // form a value the type cannot hold (undefined behaviour). It reads the count as a signed
    // 16-bit number (0xffff is -1: nothing to lay out), the mask as a signed 32-bit number whose
    // magnitude's bits it counts, and lays out nothing for a format chunk without a mask. No such
    // file is audio the loader takes (at most 64 channels).
    struct Case
    {
        const char* name;
        juce::uint16 channels;
        juce::uint32 mask;
        bool kept;
    };
    const Case cases[] = {
        { "131 channels, 2 named", 131, 0x3, false },
        { "130 channels, 2 named", 130, 0x3, true },
        { "129 channels, none named", 129, 0, false },
        { "128 channels, none named", 128, 0, true },
        { "20994 channels, as a fuzzed file has", 0x5202, 0x12345, false },
        { "0xffff channels (-1 to the reader)", 0xffff, 0, true },
        { "159 channels, 31 named", 159, 0x7fffffff, true },
        { "160 channels, 31 named", 160, 0x7fffffff, false },
        { "130 channels, mask -1 (its magnitude names 1)", 130, 0xffffffff, false },
    };
    for (auto& c : cases)
    {
        const auto bytes = extensibleWav (c.channels, c.mask, 2);
        juce::MemoryInputStream in (bytes, false);
        EXPECT_EQ (vd::soundChunksOf (in, (juce::int64) bytes.getSize(), vd::ChunkFamily::riff).has_value(), c.kept) << c.name;
    }

    // An RF64 file whose 64-bit data size reads as negative: the reader steps over the data by
    // its chunk's own size and meets a second format chunk after it, which is checked as well.
    juce::MemoryOutputStream rf64Body;
    juce::MemoryOutputStream ds64;
    ds64.writeInt64 (1 << 20);                               // the file's size: more than it holds
    ds64.writeInt64 ((juce::int64) 0x8000000000000000ull);  // the data's size, negative to the reader
    ds64.writeInt64 (0);
    ds64.writeInt (0);
    chunk (rf64Body, "ds64", ds64.getMemoryBlock(), false);
    chunk (rf64Body, "fmt ", wavFmt (8000), false);
    chunk (rf64Body, "data", countingSamples (4, false), false);
    {
        const auto ext = extensibleWav (131, 0x3, 1);
        rf64Body.write (static_cast<const char*> (ext.getData()) + 12, 8 + 40);  // its format chunk
    }
    auto rf64 = riffWave (rf64Body);
    rf64.copyFrom ("RF64", 0, 4);
    juce::MemoryInputStream rf64In (rf64, false);
    EXPECT_FALSE (vd::soundChunksOf (rf64In, (juce::int64) rf64.getSize(), vd::ChunkFamily::riff).has_value());

    // A plain PCM format chunk has no mask: the reader lays nothing out, whatever the count.
    juce::MemoryOutputStream plainFmt;
    plainFmt.writeShort (1);  // PCM
    plainFmt.writeShort (200);
    plainFmt.writeInt (8000);
    plainFmt.writeInt (8000 * 400);
    plainFmt.writeShort (400);
    plainFmt.writeShort (16);
    juce::MemoryOutputStream plain;
    chunk (plain, "fmt ", plainFmt.getMemoryBlock(), false);
    chunk (plain, "data", juce::MemoryBlock (400, true), false);
    const auto plainWav = riffWave (plain);
    juce::MemoryInputStream in (plainWav, false);
    EXPECT_TRUE (vd::soundChunksOf (in, (juce::int64) plainWav.getSize(), vd::ChunkFamily::riff).has_value());

    // A file with more channels than its mask names still loads its first two channels.
    TempDir dir;
    for (auto [channels, mask] : { std::pair<juce::uint16, juce::uint32> { 6, 0x3 }, { 3, 0 }, { 2, 0x3f } })
    {
        const auto name = juce::String (channels) + " channels, mask " + juce::String (mask);
        const auto bytes = extensibleWav (channels, mask, 100);
        auto file = dir.child (name + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        bool finished = false;
        auto loaded = loadWithin (file, 30, finished);
        ASSERT_NE (loaded.buffer, nullptr) << name;
        EXPECT_EQ (loaded.length, 100) << name;
        for (int i = 0; i < std::min (100, loaded.length); ++i)
        {
            ASSERT_EQ (loaded.buffer->getSample (0, i), (float) (i + 1) / 32768.0f) << name << " frame " << i;
            ASSERT_EQ (loaded.buffer->getSample (1, i), (float) -(i + 1) / 32768.0f) << name << " frame " << i;
        }
    }
}

TEST (SampleChunks, SampleWidthsTheFrameworkCannotStepThroughAreRefused)
{
    // The AIFF reader takes the frame's bytes as channels times bits over 8 (0 below one byte:
    // it divides by that) and reads frames in blocks of 5760 bytes (a wider frame never
    // finishes; the file's size over the frame's bytes bounds those to nothing already); the
    // WAV reader makes a width over 64 bits into the byte rate over the sample rate. Each such
    // file is refused promptly; each real width loads.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool loads;
    };
    // The readers bound the length by the data chunk's size over the frame's bytes when they
    // meet the data chunk; a format chunk after it changes the frame and keeps the length.
    auto aiffOf = [] (int channels, int bits)
    {
        juce::MemoryOutputStream out;
        out << aiff (64, none);
        chunk (out, "COMM", aiffComm (64, channels, bits), true);
        auto bytes = out.getMemoryBlock();
        const auto form = (juce::uint32) bytes.getSize() - 8;
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (4 + i)] = (char) ((form >> (8 * (3 - i))) & 0xff);
        return bytes;
    };
    auto wavOf = [] (int bits, int bytesPerSecond)
    {
        return wav (64, none, [&] (juce::MemoryOutputStream& o)
        {
            auto fmt = wavFmt (8000);
            auto* f = static_cast<char*> (fmt.getData());
            for (int i = 0; i < 4; ++i)
                f[8 + i] = (char) ((bytesPerSecond >> (8 * i)) & 0xff);
            f[14] = (char) (bits & 0xff);
            f[15] = (char) ((bits >> 8) & 0xff);
            chunk (o, "fmt ", fmt, false);
        });
    };
    const Case cases[] = {
        { "mono 4-bit.aiff", aiffOf (1, 4), false },
        { "64 channels of 1000 bits.aiff", aiffOf (64, 1000), false },
        { "0xffff channels of 0xffff bits.aiff", aiffOf (0xffff, 0xffff), false },
        { "mono 100-bit, 6000 bytes a frame.wav", wavOf (100, 6000 * 8000), false },
        { "mono 8-bit.aiff", aiffOf (1, 8), true },
        { "mono 16-bit.wav", wavOf (16, 2 * 8000), true },
    };
    TempDir dir;
    for (auto& c : cases)
        EXPECT_EQ (loadBytes (dir, c.name, c.bytes).buffer != nullptr, c.loads) << c.name;
}
