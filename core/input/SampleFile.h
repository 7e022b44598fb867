#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Reading a sample into memory and writing the 16-bit WAV copies handed to the engine.
namespace vd
{
/** A sample read into memory: always two channels. */
struct LoadedSample
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer;
    double rate = 0.0;
    int length = 0;  // frames
};

/** Longest stretch of a file that is read, in seconds. */
constexpr double maxSampleSeconds = 600.0;

/** What a file may claim and still be taken for audio: outside these it is damaged or made to
    exhaust memory (the framework's WAV reader also never finishes a frame wider than its
    internal block). */
constexpr double lowestSampleRate = 1000.0;
constexpr double highestSampleRate = 768000.0;
constexpr unsigned int mostChannels = 64;
/** The widest sample of an uncompressed file (64-bit float); its narrowest is one byte. */
constexpr unsigned int mostPcmBits = 64;

/** Whether the path names a regular file (or a link to one). A FIFO, device or socket is not a
    sample: opening a FIFO blocks until someone writes to it. */
bool isRegularFile (const juce::File& file);

/** Reads at most maxSeconds of a regular file with the first of the manager's formats (in
    registration order) that claims its extension and gives a reader. A mono file fills both
    channels, a file with more channels gives its first two. The buffer grows with the frames the
    reader really delivers, so a header that claims more than the file holds costs nothing. Values
    are limited to -1..1 and those that are not finite become silence, so a damaged file cannot
    make the preview loud. An empty buffer when nothing could read it, it has no samples, it
    claims a rate, channel count or (uncompressed) sample width no audio has, or its memory cannot be had. */
LoadedSample readSample (juce::AudioFormatManager& formats, const juce::File& file,
                         double maxSeconds = maxSampleSeconds);

/** Writes the buffer's frames as a 2-channel 16-bit WAV file, replacing the file. False when the
    file cannot be opened or any write fails; no half-written file is left behind then. */
bool writeWav16 (const juce::File& file, const juce::AudioBuffer<float>& buffer, int frames, double rate);
} // namespace vd
