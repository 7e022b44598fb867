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

/** Reads at most maxSeconds of a file with the first of the manager's formats (in registration
    order) that claims its extension and gives a reader. A mono file fills both channels, a file
    with more channels gives its first two; values that are not finite become silence, so a
    damaged file cannot put NaN into the preview. An empty buffer when nothing could read it, it
    has no samples, or its memory cannot be had. */
LoadedSample readSample (juce::AudioFormatManager& formats, const juce::File& file,
                         double maxSeconds = maxSampleSeconds);

/** Writes the buffer's frames as a 2-channel 16-bit WAV file, replacing the file. False when the
    file cannot be opened or any write fails; no half-written file is left behind then. */
bool writeWav16 (const juce::File& file, const juce::AudioBuffer<float>& buffer, int frames, double rate);
} // namespace vd
