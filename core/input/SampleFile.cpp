#include "core/input/SampleFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "core/ExactCompare.h"
#include "core/input/AudioChunks.h"
#include "core/input/MpegFrames.h"
#include "core/input/OggLinks.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace vd
{
namespace
{
// Frames read per step; also how far past a decoder's end its zero padding may run before the
// sample is taken to end there.
constexpr int blockFrames = 1 << 16;
// What a compressed file gets before its frames arrive: 8 MB.
constexpr int firstCompressedFrames = 16 * blockFrames;

/** The file's stream as a reader sees it, noting whether the reader has nothing left to read:
    from the moment a read comes back empty or the stream reports its end, until a read brings
    bytes again, a decoder has only what it already holds. However early that is met (even while
    the reader opens), it counts; readers that look at the end while opening (the last page's
    length) read on afterwards and so clear it. */
class EndWatchingStream final : public juce::InputStream
{
public:
    explicit EndWatchingStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 pos) override { return source->setPosition (pos); }

    bool isExhausted() override
    {
        const bool exhausted = source->isExhausted();
        askedPastEnd = askedPastEnd || exhausted;
        return exhausted;
    }

    int read (void* dest, int bytes) override
    {
        const int got = source->read (dest, bytes);
        if (bytes > 0)
            askedPastEnd = got <= 0;
        return got;
    }

    bool askedPastEnd = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

/** What the loader checked of a reader when it opened: the framework's FLAC reader takes a new
    rate, channel count and sample width from every stream information block its decoder meets,
    and a damaged file's decoder can meet one more at the first read (after an opening that
    stopped in the middle of the metadata). */
struct ReaderFormat
{
    double rate = 0.0;
    unsigned int channels = 0, bits = 0;

    static ReaderFormat of (const juce::AudioFormatReader& r) { return { r.sampleRate, r.numChannels, r.bitsPerSample }; }
    bool sameAs (const ReaderFormat& o) const
    {
        return exactlyEqual (rate, o.rate) && channels == o.channels && bits == o.bits; // exact: a rate read from a header
    }
};

struct OpenedReader
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    EndWatchingStream* stream = nullptr;  // owned by the reader
    bool pcm = false;  // an uncompressed (WAV or AIFF) file
    juce::int64 framesInFile = std::numeric_limits<juce::int64>::max();
    ReaderFormat checked;  // set once the reader was found plausible
};

bool isPcm (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr
           || dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr;
}

/** The most frames one byte of a compressed file can decode to. FLAC is the densest of the
    formats read: its smallest frame, 65,535 samples of one constant 4-bit value, takes 12 bytes
    (an 8-byte header, a 12-bit subframe padded to 2 bytes, a 2-byte check), 5,461.25 samples a
    byte. Vorbis gives at most about 2,000 (4,096 samples from a packet of one byte and its lacing),
    AAC and MP3 a few hundred. */
constexpr juce::int64 mostFramesPerCompressedByte = 5462;

/** Frames the file can hold at most: for an uncompressed file its size over the bytes of one
    frame (of a reader already found plausible, so the product cannot overflow); for a compressed
    one what its densest coding could pack into its size. A decoder that answers a seek or its end
    with blocks of zeros is believed no further than that. */
juce::int64 framesIn (const OpenedReader& opened, juce::int64 fileBytes)
{
    if (! opened.pcm)
        return fileBytes > std::numeric_limits<juce::int64>::max() / mostFramesPerCompressedByte
                   ? std::numeric_limits<juce::int64>::max()
                   : fileBytes * mostFramesPerCompressedByte;
    const auto& reader = *opened.reader;
    const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
    if (frameBytes <= 0)
        return std::numeric_limits<juce::int64>::max();
    return fileBytes / frameBytes;
}

/** The file's stream as the format's reader should see it: a WAV or AIFF file through a view
    that holds only the chunks of its sound, after their sizes were checked against the file
    (null when they do not fit); a chained Ogg Vorbis file up to the first link whose channel
    count or rate differs from the first link's (the sample ends there); other files as they are. */
std::unique_ptr<juce::InputStream> streamFor (const juce::AudioFormat& format, const juce::File& file)
{
    auto source = file.createInputStream();
    if (source == nullptr)
        return nullptr;
#if JUCE_USE_OGGVORBIS
    if (dynamic_cast<const juce::OggVorbisAudioFormat*> (&format) != nullptr)
    {
        const auto change = oggFormatChangeAt (*source);
        if (! source->setPosition (0))
            return nullptr;
        if (change < 0)
            return source;
        return std::make_unique<juce::SubregionStream> (source.release(), 0, change, true);
    }
#endif
    std::optional<ChunkFamily> family;
    if (dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr)
        family = ChunkFamily::riff;
    else if (dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr)
        family = ChunkFamily::iff;
    if (! family)
        return source;
    auto layout = soundChunksOf (*source, source->getTotalLength(), *family);
    if (! layout)
        return nullptr;
    return std::make_unique<ChunkViewStream> (std::move (source), std::move (*layout));
}

/** The framework's mp3 reader counts 1152 samples for every frame, which holds only for Layer II
    and for Layer III at the MPEG-1 rates: its length for an MPEG-2 or 2.5 file (below 32 kHz)
    is twice what it decodes. The frame header tells what one frame holds. */
void correctMpegLength (const juce::AudioFormat& format, juce::AudioFormatReader& reader, const juce::File& file)
{
#if JUCE_USE_MP3AUDIOFORMAT
    if (dynamic_cast<const juce::MP3AudioFormat*> (&format) == nullptr)
        return;
    if (auto in = file.createInputStream())
        if (const int perFrame = mpegSamplesPerFrame (*in, reader.sampleRate); perFrame > 0)
            reader.lengthInSamples = reader.lengthInSamples / 1152 * perFrame;
#else
    juce::ignoreUnused (format, reader, file);
#endif
}

OpenedReader openReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto source = streamFor (*format, file);
        if (source == nullptr)
            continue;
        auto* stream = new EndWatchingStream (std::move (source));
        if (auto* reader = format->createReaderFor (stream, true))
        {
            OpenedReader opened;
            opened.reader.reset (reader);
            opened.stream = stream;
            opened.pcm = isPcm (*format);
            correctMpegLength (*format, *reader, file);
            return opened;
        }
    }
    return {};
}

/** The rate, channel count and length of audio; for an uncompressed file also a sample width
    whose frame the framework's readers can step through: a frame under one byte makes the AIFF
    reader divide by zero, and one wider than its internal block (what the WAV reader makes of a
    width over 64 bits) never finishes. */
bool plausible (const OpenedReader& opened)
{
    const auto& reader = *opened.reader;
    return reader.lengthInSamples > 0 && reader.sampleRate >= lowestSampleRate
           && reader.sampleRate <= highestSampleRate && reader.numChannels >= 1
           && reader.numChannels <= mostChannels
           && (! opened.pcm || (reader.bitsPerSample >= 8 && reader.bitsPerSample <= mostPcmBits));
}

/** Limits a block to what the 16-bit engine copy can hold; what is not a number is silence.
    True when the block is all silence. */
bool limitAndCheckSilence (juce::AudioBuffer<float>& buffer, int start, int count)
{
    bool silent = true;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch, start);
        for (int i = 0; i < count; ++i)
        {
            const float v = data[i];
            data[i] = std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
            silent = silent && exactlyEqual (data[i], 0.0f); // exact: digital silence is a zero sample
        }
    }
    return silent;
}

/** Sets the buffer to `frames` frames, keeping those it holds; false when memory is short. */
bool resize (juce::AudioBuffer<float>& buffer, int frames)
{
    try
    {
        buffer.setSize (2, frames, true, false, false);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

/** Reads up to `wanted` frames block by block, growing the buffer (at least doubling, never
    beyond `wanted`) only as frames arrive. The sample ends before a block in which the reader's
    format changed from the one checked at open: what it decodes after that is not the sound the
    file was checked for. (The buffer has two channels, so however the reader's channel count
    changes, the framework writes at most those two.) The frames read, or -1 when memory is short. */
int readFrames (const OpenedReader& opened, juce::AudioBuffer<float>& buffer, int wanted)
{
    int got = 0;
    int blocksAfterEnd = -1;  // full blocks read since the decoder asked past the file's end
    while (got < wanted)
    {
        const int count = std::min (blockFrames, wanted - got);
        if (got + count > buffer.getNumSamples())
        {
            const auto doubled = 2 * (juce::int64) buffer.getNumSamples();
            if (! resize (buffer, (int) std::min<juce::int64> (wanted, std::max<juce::int64> (got + count, doubled))))
                return -1;
        }
        // Not every reader clears what it cannot fill. One that fails has run out within this
        // block: what it delivered is kept. A mono reader fills both channels itself.
        buffer.clear (got, count);
        const bool ranOut = ! opened.reader->read (&buffer, got, count, got, true, true);
        if (! ReaderFormat::of (*opened.reader).sameAs (opened.checked))
            break;
        const bool silent = limitAndCheckSilence (buffer, got, count);
        if (blocksAfterEnd >= 0)
            ++blocksAfterEnd;
        else if (opened.stream->askedPastEnd)
            blocksAfterEnd = 0;
        // The block in which the decoder ran dry and the one after it may still hold what it
        // had buffered; silence after that is padding for frames the file never held.
        if (silent && blocksAfterEnd >= 2)
            break;
        got += count;
        if (ranOut)
            break;
    }
    return got;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

LoadedSample readSample (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds)
{
    if (! isRegularFile (file))
        return {};
    auto opened = openReader (formats, file);
    auto* reader = opened.reader.get();
    if (reader == nullptr || ! plausible (opened))
        return {};
    opened.checked = ReaderFormat::of (*reader);
    opened.framesInFile = framesIn (opened, file.getSize());

    const auto limit = (juce::int64) std::floor (reader->sampleRate * maxSeconds);
    const auto claimed = std::min ({ reader->lengthInSamples, limit, opened.framesInFile });
    if (claimed <= 0 || claimed > std::numeric_limits<int>::max())
        return {};
    const auto wanted = (int) claimed;

    // An uncompressed file's size bounds its frames, so its buffer can be had at once; a
    // compressed one's header is believed only as far as its decoder keeps delivering.
    auto buffer = std::make_shared<juce::AudioBuffer<float>>();
    if (! resize (*buffer, opened.pcm ? wanted : std::min (wanted, firstCompressedFrames)))
        return {};
    const int got = readFrames (opened, *buffer, wanted);
    if (got <= 0 || (got < buffer->getNumSamples() && ! resize (*buffer, got)))
        return {};

    LoadedSample result;
    result.buffer = std::move (buffer);
    result.rate = opened.checked.rate;
    result.length = got;
    return result;
}

bool writeWav16 (const juce::File& file, const juce::AudioBuffer<float>& buffer, int frames, double rate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (! stream->openedOk())
        return false;
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    auto* raw = stream.release();  // the writer owns it now

    bool ok = writer->writeFromAudioSampleBuffer (buffer, 0, frames) && writer->flush();
    ok = ok && raw->getStatus().wasOk();
    const auto meant = raw->getPosition();  // flush leaves the stream at the end of the data
    writer.reset();  // closes the file
    // The stream drops a short final write without an error (a full disk gives one): the
    // engine would read a cut sample as whole, so the size on disk decides.
    ok = ok && file.getSize() == meant;
    if (! ok)
        file.deleteFile();
    return ok;
}
} // namespace vd
