// m4a/AAC through FFmpeg, where the system offers no Core Audio decoders.
#include "core/platform/AudioDecoders.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace vd::platform
{
namespace
{
constexpr const char* m4aFormatName = "M4A file";
constexpr int ioBufferSize = 32768;
// More channels than any file this plug-in takes (it keeps two); a frame claiming more is damage.
constexpr int maxChannels = 64;

// The containers this reader exists for. Left to itself FFmpeg probes every demuxer it has, and
// a playlist or manifest (HLS, DASH) named .m4a would make it fetch whatever addresses it lists.
constexpr const char* allowedFormats = "mov,aac";
constexpr const char* allowedProtocols = "file";

// A local file answers in milliseconds; FFmpeg gives up on one step (opening, one packet) that
// takes longer than this instead of holding the thread that loads.
constexpr double stepDeadlineMs = 10000.0;

/** Reads one audio stream of a container through FFmpeg, from a framework input stream, as
    planar floats at the file's own rate and channel count. Reads are served in order from a
    small queue of decoded frames; a read from elsewhere decodes again from the start. */
class FfmpegReader final : public juce::AudioFormatReader
{
public:
    explicit FfmpegReader (juce::InputStream* in) : juce::AudioFormatReader (in, m4aFormatName) {}

    ~FfmpegReader() override
    {
        swr_free (&resampler);
        av_channel_layout_uninit (&inLayout);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&container);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    bool open()
    {
        auto* ioBuffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));
        if (ioBuffer == nullptr)
            return false;
        io = avio_alloc_context (ioBuffer, ioBufferSize, 0, this, &readCallback, nullptr, &seekCallback);
        if (io == nullptr)
        {
            av_free (ioBuffer);
            return false;
        }
        container = avformat_alloc_context();
        if (container == nullptr)
            return false;
        container->pb = io;
        container->flags |= AVFMT_FLAG_CUSTOM_IO;
        container->interrupt_callback = { &interruptCallback, this };
        AVDictionary* options = nullptr;
        av_dict_set (&options, "format_whitelist", allowedFormats, 0);
        av_dict_set (&options, "protocol_whitelist", allowedProtocols, 0);
        startStep();
        const auto opened = avformat_open_input (&container, nullptr, nullptr, &options);
        av_dict_free (&options);
        if (opened < 0)
            return false;  // FFmpeg has freed the container
        if (avformat_find_stream_info (container, nullptr) < 0)
            return false;

        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream (container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || decoder == nullptr)
            return false;
        auto* stream = container->streams[streamIndex];

        codec = avcodec_alloc_context3 (decoder);
        if (codec == nullptr || avcodec_parameters_to_context (codec, stream->codecpar) < 0
            || avcodec_open2 (codec, decoder, nullptr) < 0)
            return false;
        if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
            return false;

        if (codec->ch_layout.nb_channels > maxChannels)
            return false;

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (frame == nullptr || packet == nullptr)
            return false;

        sampleRate = codec->sample_rate;
        numChannels = (unsigned int) codec->ch_layout.nb_channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = streamLength (*stream);
        return lengthInSamples > 0;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (startSampleInFile != decodedPosition - queued.getNumSamples() + queueStart)
            if (! restartAt (startSampleInFile))
                return false;

        while (numSamples > 0)
        {
            if (queueStart >= queued.getNumSamples() && ! decodeMore())
            {
                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (destChannels[ch] != nullptr)
                        juce::FloatVectorOperations::clear (
                            reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer, numSamples);
                // As the framework's readers do: false when the stream ends before the length
                // its header claims, so a caller learns it instead of reading padding on.
                return false;
            }
            auto count = std::min (numSamples, queued.getNumSamples() - queueStart);
            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;
                auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;
                if (ch < queued.getNumChannels())
                    juce::FloatVectorOperations::copy (dest, queued.getReadPointer (ch, queueStart), count);
                else
                    juce::FloatVectorOperations::clear (dest, count);
            }
            queueStart += count;
            startOffsetInDestBuffer += count;
            numSamples -= count;
        }
        return true;
    }

private:
    static int readCallback (void* opaque, uint8_t* buffer, int size)
    {
        auto* in = static_cast<FfmpegReader*> (opaque)->input;
        // FFmpeg reads ahead (and to the end, for an index stored last); asking the stream past
        // its end would look to the caller as if the decoder had run dry.
        if (const auto total = in->getTotalLength(); total >= 0 && in->getPosition() >= total)
            return AVERROR_EOF;
        auto got = in->read (buffer, size);
        return got > 0 ? got : AVERROR_EOF;
    }

    static int interruptCallback (void* opaque)
    {
        return juce::Time::getMillisecondCounterHiRes() > static_cast<FfmpegReader*> (opaque)->stepDeadline ? 1 : 0;
    }

    void startStep() { stepDeadline = juce::Time::getMillisecondCounterHiRes() + stepDeadlineMs; }

    static int64_t seekCallback (void* opaque, int64_t offset, int whence)
    {
        auto* in = static_cast<FfmpegReader*> (opaque)->input;
        switch (whence & ~AVSEEK_FORCE)
        {
            case AVSEEK_SIZE: return in->getTotalLength();
            case SEEK_SET: break;
            case SEEK_CUR: offset += in->getPosition(); break;
            case SEEK_END: offset += in->getTotalLength(); break;
            default: return -1;
        }
        return in->setPosition (offset) ? in->getPosition() : -1;
    }

    juce::int64 streamLength (const AVStream& stream) const
    {
        const AVRational perSample { 1, codec->sample_rate };
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
            return av_rescale_q (stream.duration, stream.time_base, perSample);
        if (container->duration != AV_NOPTS_VALUE && container->duration > 0)
            return av_rescale_q (container->duration, AVRational { 1, AV_TIME_BASE }, perSample);
        return 0;
    }

    /** Decodes from the file's start again and drops frames up to the wanted position. */
    bool restartAt (juce::int64 wanted)
    {
        startStep();
        if (av_seek_frame (container, streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers (codec);
        flushed = false;
        decodedPosition = 0;
        queued.setSize (queued.getNumChannels(), 0, false, false, true);
        queueStart = 0;
        while (decodedPosition < wanted)
        {
            if (! decodeMore())
                return true;  // past the end: the caller fills silence
            if (decodedPosition > wanted)
                queueStart = queued.getNumSamples() - (int) (decodedPosition - wanted);
            else
                queueStart = queued.getNumSamples();
        }
        return true;
    }

    /** Refills the queue with the next decoded frame; false at the end of the stream. */
    bool decodeMore()
    {
        for (;;)
        {
            auto received = avcodec_receive_frame (codec, frame);
            if (received == 0)
            {
                auto ok = convertFrame();
                av_frame_unref (frame);
                if (ok)
                    return true;
                continue;
            }
            if (received != AVERROR (EAGAIN) || flushed)
                return false;
            startStep();
            auto read = av_read_frame (container, packet);
            if (read < 0)
            {
                avcodec_send_packet (codec, nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == streamIndex)
                avcodec_send_packet (codec, packet);  // a damaged packet is skipped
            av_packet_unref (packet);
        }
    }

    /** Sets the converter up for the frame's own layout, rate and sample format when they differ
        from the last frame's: a raw AAC stream may change them at any frame (two streams joined),
        and planes the frame does not have must never be read. The output keeps the reader's rate
        and the frame's channels; false when the frame cannot be converted. */
    bool converterFits()
    {
        auto& layout = frame->ch_layout;
        if (layout.nb_channels <= 0 || layout.nb_channels > maxChannels || frame->sample_rate <= 0
            || frame->extended_data == nullptr)
            return false;
        if (resampler != nullptr && av_channel_layout_compare (&layout, &inLayout) == 0
            && frame->sample_rate == inRate && frame->format == inFormat)
            return true;

        swr_free (&resampler);
        av_channel_layout_uninit (&inLayout);
        inRate = 0;
        AVChannelLayout outLayout;
        av_channel_layout_default (&outLayout, layout.nb_channels);
        const auto made = swr_alloc_set_opts2 (&resampler, &outLayout, AV_SAMPLE_FMT_FLTP, (int) sampleRate, &layout,
                                               (AVSampleFormat) frame->format, frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit (&outLayout);
        if (made < 0 || swr_init (resampler) < 0 || av_channel_layout_copy (&inLayout, &layout) < 0)
        {
            swr_free (&resampler);
            return false;
        }
        inRate = frame->sample_rate;
        inFormat = frame->format;
        return true;
    }

    bool convertFrame()
    {
        if (! converterFits())
            return false;
        const int frameChannels = frame->ch_layout.nb_channels;
        auto room = swr_get_out_samples (resampler, frame->nb_samples);
        if (room <= 0)
            return false;
        converted.setSize (frameChannels, room, false, false, true);
        std::vector<uint8_t*> planes ((size_t) frameChannels);
        for (int ch = 0; ch < frameChannels; ++ch)
            planes[(size_t) ch] = reinterpret_cast<uint8_t*> (converted.getWritePointer (ch));
        auto got = swr_convert (resampler, planes.data(), room, const_cast<const uint8_t**> (frame->extended_data),
                                frame->nb_samples);
        if (got <= 0)
            return false;

        // The reader's channels: a mono frame fills them all, a wider one gives its first ones.
        const auto channels = (int) numChannels;
        queued.setSize (channels, got, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
        {
            if (ch < frameChannels || frameChannels == 1)
                queued.copyFrom (ch, 0, converted, std::min (ch, frameChannels - 1), 0, got);
            else
                queued.clear (ch, 0, got);
        }
        queueStart = 0;
        decodedPosition += got;
        return true;
    }

    AVIOContext* io = nullptr;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVChannelLayout inLayout {};  // what the converter was set up for
    int inRate = 0;
    int inFormat = -1;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    bool flushed = false;  // the end of the file was handed to the decoder
    double stepDeadline = 0.0;  // millisecond counter after which FFmpeg abandons its step

    juce::AudioBuffer<float> converted;  // the last decoded frame in its own channels
    juce::AudioBuffer<float> queued;     // the same in the reader's channels
    int queueStart = 0;               // first frame of the queue not yet handed out
    juce::int64 decodedPosition = 0;  // frames decoded so far, the queue included
};

class FfmpegAudioFormat final : public juce::AudioFormat
{
public:
    FfmpegAudioFormat() : juce::AudioFormat (m4aFormatName, ".m4a .aac") {}

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    using juce::AudioFormat::createWriterFor;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        auto reader = std::make_unique<FfmpegReader> (in);
        if (reader->open())
            return reader.release();
        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;
        return nullptr;
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
} // namespace

void registerSystemDecoders (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new FfmpegAudioFormat(), false);
}
} // namespace vd::platform
