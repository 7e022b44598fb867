// Files that are no samples, or samples that lie: each is refused or read for what it holds,
// promptly, and the loaded sample survives a refusal.
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "tests/AudioFiles.h"
#include "tests/MessagePump.h"
#include "tests/SpecialFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

using vdtest::TempDir;

namespace
{
void putLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void putBE (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = bytes; --i >= 0;)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A 16-bit PCM WAV of `totalBytes` bytes whose header claims `claimedDataBytes` of data; the
    data that is there counts up 1, 2, 3... */
juce::MemoryBlock lyingWav (int channels, juce::uint32 rate, juce::uint32 claimedDataBytes, int totalBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    putLE (out, (juce::uint32) std::min<juce::uint64> ((juce::uint64) claimedDataBytes + 36, 0xffffffffu), 4);
    out.write ("WAVEfmt ", 8);
    putLE (out, 16, 4);
    putLE (out, 1, 2);  // PCM
    putLE (out, (juce::uint32) channels, 2);
    putLE (out, rate, 4);
    putLE (out, rate * (juce::uint32) channels * 2, 4);
    putLE (out, (juce::uint32) channels * 2, 2);
    putLE (out, 16, 2);
    out.write ("data", 4);
    putLE (out, claimedDataBytes, 4);
    for (juce::uint32 v = 1; (int) out.getDataSize() < totalBytes; ++v)
        putLE (out, v, 2);
    return out.getMemoryBlock();
}

/** The same for AIFF: 2 channels, 16 bits, 48 kHz, frame and data counts far beyond the file. */
juce::MemoryBlock lyingAiff (int totalBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    putBE (out, 0x7ffffff0, 4);
    out.write ("AIFFCOMM", 8);
    putBE (out, 18, 4);
    putBE (out, 2, 2);
    putBE (out, 0x7fffffff, 4);  // frames
    putBE (out, 16, 2);
    putBE (out, 0x400e, 2);  // 48000 as an 80-bit extended number: 1.46484375 * 2^15
    putBE (out, 0xbb80000000000000ull, 8);
    out.write ("SSND", 4);
    putBE (out, 0x7fffff00, 4);
    putBE (out, 0, 8);  // offset, block size
    for (juce::uint32 v = 1; (int) out.getDataSize() < totalBytes; ++v)
        putBE (out, v, 2);
    return out.getMemoryBlock();
}

/** A processor with a good sample loaded, to see that refusals leave it alone. */
struct LoadedProcessor
{
    TempDir dir;
    juce::File good = dir.child ("good.wav");
    VardelloProcessor p;
    juce::AudioBuffer<float>* buffer = nullptr;

    LoadedProcessor()
    {
        EXPECT_TRUE (vdtest::makeTone (good, 8000, 0.25, "440"));
        EXPECT_TRUE (p.loadSample (good, false));
        p.status = "something the screen shows";
        buffer = p.sampleBuffer.get();
    }

    void expectUnchanged (const juce::String& what) const
    {
        EXPECT_EQ (p.sampleBuffer.get(), buffer) << what;
        EXPECT_EQ (p.samplePath, good.getFullPathName()) << what;
        EXPECT_EQ (p.sampleLength, 2000) << what;
        EXPECT_EQ (p.status, "something the screen shows") << what;
    }
};
} // namespace

TEST (HostileFiles, OnlyRegularFilesAreSamples)
{
    LoadedProcessor l;
    vdtest::GuardedFifo fifo (l.dir.child ("pipe.wav"));
    ASSERT_TRUE (fifo.ok());
    vdtest::BoundSocket socket (l.dir.child ("socket.flac"));
    ASSERT_TRUE (socket.ok());
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (l.dir.child ("zero.wav"), true));
    ASSERT_TRUE (l.good.createSymbolicLink (l.dir.child ("link.wav"), true));

    for (auto* name : { "pipe.wav", "socket.flac", "zero.wav" })
    {
        EXPECT_FALSE (l.p.loadSample (l.dir.child (name), true)) << name;
        l.expectUnchanged (name);
    }
    fifo.release();
    EXPECT_FALSE (fifo.fired()) << "loading waited for a writer on the FIFO";

    // A link to a regular file is one.
    EXPECT_TRUE (l.p.loadSample (l.dir.child ("link.wav"), false));
    EXPECT_EQ (l.p.sampleLength, 2000);
}

TEST (HostileFiles, ARestoredProjectTreatsAFifoAsAMissingSample)
{
    TempDir dir;
    ASSERT_TRUE (vdtest::makeTone (dir.child ("good.wav"), 8000, 0.25, "440"));
    vdtest::GuardedFifo fifo (dir.child ("pipe.wav"));
    ASSERT_TRUE (fifo.ok());

    auto restoredWith = [&] (const juce::File& sample)
    {
        VardelloProcessor saver;
        saver.apvts.state.getOrCreateChildWithName ("UI", nullptr).setProperty ("samplePath", sample.getFullPathName(), nullptr);
        juce::MemoryBlock state;
        saver.getStateInformation (state);

        auto p = std::make_unique<VardelloProcessor>();
        EXPECT_TRUE (p->loadSample (dir.child ("good.wav"), false));
        p->setStateInformation (state.getData(), (int) state.getSize());
        vdtest::runMessagesFor (50);
        return p;
    };
    auto missing = restoredWith (dir.child ("missing.wav"));
    auto piped = restoredWith (dir.child ("pipe.wav"));
    fifo.release();
    EXPECT_FALSE (fifo.fired()) << "the restore waited for a writer on the FIFO";
    EXPECT_EQ (piped->sampleLength, missing->sampleLength);
    EXPECT_EQ (piped->samplePath, missing->samplePath);
    EXPECT_EQ (piped->sampleBuffer == nullptr, missing->sampleBuffer == nullptr);
}

TEST (HostileFiles, HeadersThatClaimMoreThanTheFileHoldsCostOnlyWhatIsThere)
{
    TempDir dir;
    // 1 KB files whose headers claim about 4 GB of frames: (1024 - 44) / 4 = 245 stereo frames
    // are really there, and a frame count bounded by the file size allows at most 1024 / 4.
    dir.child ("claims48k.wav").replaceWithData (lyingWav (2, 48000, 0xfffffff0u, 1024).getData(), 1024);
    dir.child ("claims768k.wav").replaceWithData (lyingWav (2, 768000, 0xfffffff0u, 1024).getData(), 1024);
    dir.child ("claims.aiff").replaceWithData (lyingAiff (1024).getData(), 1024);

    for (auto* name : { "claims48k.wav", "claims768k.wav", "claims.aiff" })
    {
        VardelloProcessor p;
        ASSERT_TRUE (p.loadSample (dir.child (name), false)) << name;
        EXPECT_GE (p.sampleLength, 240) << name;
        EXPECT_LE (p.sampleLength, 256) << name;
        EXPECT_EQ (p.sampleBuffer->getNumSamples(), p.sampleLength) << name;
        // The frames that are there: 1, 2, 3... as 16-bit values, left then right.
        EXPECT_FLOAT_EQ (p.sampleBuffer->getSample (0, 0), 1.0f / 32768) << name;
        EXPECT_FLOAT_EQ (p.sampleBuffer->getSample (1, 0), 2.0f / 32768) << name;
        EXPECT_FLOAT_EQ (p.sampleBuffer->getSample (1, 200), 402.0f / 32768) << name;
    }

    // A FLAC whose stream information claims 2^36 - 1 samples holds one second.
    auto wav = dir.child ("tone.wav");
    ASSERT_TRUE (vdtest::makeTone (wav, 44100, 1.0, "440,660"));
    auto flac = dir.child ("claims.flac");
    ASSERT_TRUE (vdtest::runTool ({ "sox", wav.getFullPathName(), flac.getFullPathName() }).ok);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (flac.loadFileAsData (bytes));
    ASSERT_EQ (juce::String ((const char*) bytes.getData(), 4), "fLaC");
    auto* info = static_cast<juce::uint8*> (bytes.getData()) + 8;  // the stream information block
    info[13] |= 0x0f;                                                // total samples: 36 bits
    std::fill (info + 14, info + 18, (juce::uint8) 0xff);
    flac.replaceWithData (bytes.getData(), bytes.getSize());
    {
        VardelloProcessor p;
        ASSERT_TRUE (p.loadSample (flac, false));
        EXPECT_GE (p.sampleLength, 44100);
        EXPECT_LT (p.sampleLength, 44100 * 5);  // not 600 s: 26 460 000 frames
        EXPECT_LT (vdtest::errorFromTone (*p.sampleBuffer, 0, 44100, 440.0, 44100), 1.0 / 16384);
    }
}

TEST (HostileFiles, RatesAndChannelCountsNoAudioHasAreRefused)
{
    LoadedProcessor l;
    struct Case
    {
        const char* name;
        int channels;
        juce::uint32 rate;
    };
    const Case cases[] = {
        { "1MHz.wav", 2, 1000000 },
        { "4GHz.wav", 2, 0xfffffff0u },
        { "999Hz.wav", 2, 999 },
        { "65ch.wav", 65, 48000 },
        { "1000ch.wav", 1000, 48000 },
    };
    for (auto& c : cases)
    {
        auto data = lyingWav (c.channels, c.rate, 0xfffffff0u, 4096);
        l.dir.child (c.name).replaceWithData (data.getData(), data.getSize());
        EXPECT_FALSE (l.p.loadSample (l.dir.child (c.name), true)) << c.name;
        l.expectUnchanged (c.name);
    }
    // The edges themselves are audio.
    for (auto c : { Case { "768kHz.wav", 2, 768000 }, Case { "1kHz.wav", 2, 1000 }, Case { "64ch.wav", 64, 8000 } })
    {
        auto data = lyingWav (c.channels, c.rate, 2048, 44 + 2048);
        l.dir.child (c.name).replaceWithData (data.getData(), data.getSize());
        VardelloProcessor p;
        EXPECT_TRUE (p.loadSample (l.dir.child (c.name), false)) << c.name;
        EXPECT_EQ (p.sampleLength, 2048 / (2 * c.channels)) << c.name;
    }
}

TEST (HostileFiles, CompressedFilesWithSilentEndsKeepTheirFullLength)
{
    // Half a second of tone, then 20 s of digital silence: a decoder may still hold much of that
    // silence when the file's last byte has been read, and every frame of it belongs to the sample.
    TempDir dir;
    auto wav = dir.child ("quiet end.wav");
    ASSERT_TRUE (vdtest::runTool ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth",
                                    "0.5", "sine", "440", "pad", "0", "20" })
                     .ok);
    const int frames = 44100 * 41 / 2;
    struct Case
    {
        const char* name;
        juce::StringArray codec;
    };
    const Case cases[] = {
        { "blocks4096.flac", { "-c:a", "flac" } },
        { "blocks65535.flac", { "-c:a", "flac", "-frame_size", "65535" } },
        { "end.ogg", { "-c:a", "libvorbis" } },
        { "end.mp3", { "-c:a", "libmp3lame" } },
        { "end.m4a", { "-c:a", "aac" } },
        { "start.m4a", { "-c:a", "aac", "-movflags", "+faststart" } },
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE (vdtest::ffmpegConvert (wav, dir.child (c.name), c.codec)) << c.name;
        VardelloProcessor p;
        ASSERT_TRUE (p.loadSample (dir.child (c.name), false)) << c.name;
        // Encoders add a little at the ends; losing the silence would lose 20 s.
        EXPECT_NEAR (p.sampleLength, frames, frames / 100) << c.name;
    }
}

namespace
{
void setParam (VardelloProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** The largest absolute output value of the preview over one pass through the loaded sample,
    at 0 dB with only the sample audible. */
float previewPeak (VardelloProcessor& p)
{
    setParam (p, "play", 1.0f);
    setParam (p, "mix", -100.0f);
    setParam (p, "volume", 0.0f);
    p.prepareToPlay (p.sampleRate, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int done = 0; done < p.sampleLength; done += block.getNumSamples())
    {
        block.clear();
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const float v = block.getSample (ch, i);
                peak = std::isfinite (v) ? std::max (peak, std::abs (v)) : std::numeric_limits<float>::infinity();
            }
    }
    return peak;
}
} // namespace

TEST (HostileFiles, DamagedMp3sCannotMakeThePreviewLouderThanFullScale)
{
    // A loud tone (peaks at 0.99) as MP3s at several rates and bit rates; each copy has its first
    // 512 bytes replaced by bytes from a fixed seed, where the decoder finds its frame headers.
    TempDir dir;
    auto wav = dir.child ("loud.wav");
    ASSERT_TRUE (vdtest::runTool ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth",
                                    "1.5", "sine", "440", "sine", "660", "gain", "-0.1" })
                     .ok);
    const juce::StringArray encodings[] = {
        { "-c:a", "libmp3lame", "-b:a", "128k" },
        { "-c:a", "libmp3lame", "-b:a", "32k", "-ar", "32000" },
        { "-c:a", "libmp3lame", "-q:a", "0", "-ar", "48000" },
    };
    int loaded = 0;
    for (int e = 0; e < 3; ++e)
    {
        auto mp3 = dir.child ("tone" + juce::String (e) + ".mp3");
        ASSERT_TRUE (vdtest::ffmpegConvert (wav, mp3, encodings[e]));
        juce::MemoryBlock clean;
        ASSERT_TRUE (mp3.loadFileAsData (clean));
        for (int seed = 1; seed <= 12; ++seed)
        {
            auto bytes = clean;
            juce::Random r (seed * 7919 + e);
            for (size_t i = 0; i < 512; ++i)
                bytes[i] = (char) r.nextInt (256);
            auto damaged = dir.child ("damaged" + juce::String (e) + "_" + juce::String (seed) + ".mp3");
            damaged.replaceWithData (bytes.getData(), bytes.getSize());

            VardelloProcessor p;
            if (! p.loadSample (damaged, false))
                continue;  // refusing the file is as good
            ++loaded;
            EXPECT_LE (previewPeak (p), 1.0f) << damaged.getFileName();
        }
    }
    EXPECT_GE (loaded, 5);  // the decoder does read past the damage in several
}

namespace
{
/** A TCP listener on 127.0.0.1 that notes every connection and drops it at once, so a client
    that connects fails quickly instead of waiting for an answer. */
class Listener
{
public:
    Listener()
    {
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t size = sizeof (address);
        if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&address), size) != 0 || ::listen (fd, 8) != 0
            || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &size) != 0)
            return;
        port = ntohs (address.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    ~Listener()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            ::close (fd);
    }

    int port = 0;
    std::atomic<int> connections { 0 };

private:
    void serve()
    {
        while (! stop)
        {
            pollfd waiting { fd, POLLIN, 0 };
            if (::poll (&waiting, 1, 20) > 0)
                if (const int client = ::accept (fd, nullptr, nullptr); client >= 0)
                {
                    ++connections;
                    ::close (client);
                }
        }
    }

    int fd = -1;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

TEST (HostileFiles, AStreamingManifestNamedM4aMakesNoConnection)
{
    Listener server;
    ASSERT_GT (server.port, 0);
    const auto base = "http://127.0.0.1:" + juce::String (server.port) + "/";
    const juce::String manifests[] = {
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" + base
            + "part0.aac\n#EXTINF:10.0,\n" + base + "part1.aac\n#EXT-X-ENDLIST\n",
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.2\"\n" + base + "audio.m3u8\n",
        "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
        "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\">"
        "<Period><AdaptationSet mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"128000\" codecs=\"mp4a.40.2\">"
        "<BaseURL>" + base + "audio.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>\n",
    };

    LoadedProcessor l;
    int index = 0;
    for (auto& text : manifests)
    {
        auto file = l.dir.child ("stream" + juce::String (index++) + ".m4a");
        file.replaceWithText (text);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (l.p.loadSample (file, true)) << text;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 30000.0) << text;
        l.expectUnchanged (text);
    }
    EXPECT_EQ (server.connections.load(), 0);
}

TEST (HostileFiles, RawAdtsAacStillLoads)
{
    TempDir dir;
    auto wav = dir.child ("tone.wav");
    ASSERT_TRUE (vdtest::makeTone (wav, 44100, 1.0, "440,660"));
    auto aac = dir.child ("tone.aac");
    ASSERT_TRUE (vdtest::ffmpegConvert (wav, aac, { "-c:a", "aac", "-f", "adts" }));
    VardelloProcessor p;
    ASSERT_TRUE (p.loadSample (aac, false));
    EXPECT_DOUBLE_EQ (p.sampleRate, 44100.0);
    EXPECT_NEAR (vdtest::frequencyOf (*p.sampleBuffer, 0, 44100, 11025, 33075), 440.0, 4.0);
    EXPECT_NEAR (vdtest::frequencyOf (*p.sampleBuffer, 1, 44100, 11025, 33075), 660.0, 4.0);
}
