/*
 * Decodes an audio file into a two-channel float buffer and writes such buffers out as 16-bit WAV.
 * Reading finds a reader among the registered formats, caps the length, fills a cleared buffer and
 * then zeroes values that are not finite. Writing hands its stream to a format writer and reports
 * success only when samples, flush and stream status all agree.
 */
#include "core/SampleFile.h"

#include <cmath>
#include <limits>
#include <new>

namespace vd
{
namespace
{
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        // Opened afresh for each format, as a failed attempt has used up the stream; the true flag
        // makes the format delete it then.
        auto stream = file.createInputStream();
        if (stream == nullptr)
            continue;
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
}

void silenceNonFinite (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

LoadedSample readSample (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds)
{
    if (! file.existsAsFile())
        return {};
    auto reader = openReader (formats, file);
    // Written as a negated comparison so that a NaN rate is refused too.
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        return {};

    auto limit = std::floor (reader->sampleRate * maxSeconds);
    // Compared as doubles before narrowing: 44100 Hz for 600 seconds caps at 26460000 frames. A
    // higher rate or maxSeconds could pass the int that the buffer takes, hence the next check.
    auto frames = (juce::int64) std::min ((double) reader->lengthInSamples, limit);
    if (frames <= 0 || frames > std::numeric_limits<int>::max())
        return {};
    auto n = (int) frames;

    LoadedSample result;
    try
    {
        result.buffer = std::make_shared<juce::AudioBuffer<float>> (2, n);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    auto& buffer = *result.buffer;
    buffer.clear();
    // Whatever the reader cannot deliver stays silent; a short read still loads. A mono reader
    // fills both channels itself.
    reader->read (&buffer, 0, n, 0, true, true);
    silenceNonFinite (buffer);

    result.rate = reader->sampleRate;
    result.length = n;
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
    // Must come before the reset, which deletes the stream raw points to.
    ok = ok && raw->getStatus().wasOk();
    // Closed before any delete, since Windows refuses to delete an open file.
    writer.reset();  // closes the file
    if (! ok)
        file.deleteFile();
    return ok;
}
} // namespace vd
