#pragma once

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>

#include "tests/RunTool.h"
#include "tests/TempDir.h"
#include "tests/TestHelpers.h"

// Test audio made by outside tools (numpy + libsndfile, sox, ffmpeg), never by our own writer.
namespace vdtest
{
/** A 16-bit WAV of sine tones of amplitude 0.5 (one frequency per channel), by numpy + libsndfile. */
inline bool makeTone (const juce::File& wav, int rate, double seconds, const juce::String& freqs)
{
    return runTool ({ "/usr/bin/python3", sourceDir().getChildFile ("tests/tools/make_tone.py").getFullPathName(),
                      wav.getFullPathName(), juce::String (rate), juce::String (seconds), freqs })
        .ok;
}

/** Converts with ffmpeg (quiet, overwriting). */
inline bool ffmpegConvert (const juce::File& in, const juce::File& out, const juce::StringArray& extra = {})
{
    juce::StringArray args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", in.getFullPathName() };
    args.addArray (extra);
    args.add (out.getFullPathName());
    return runTool (args).ok;
}

/** Zero crossings per second of a channel between two frames: twice the frequency of a sine. */
inline double frequencyOf (const juce::AudioBuffer<float>& b, int channel, double rate, int from, int to)
{
    int crossings = 0;
    auto* d = b.getReadPointer (channel);
    for (int i = from + 1; i < to; ++i)
        if ((d[i - 1] < 0.0f) != (d[i] < 0.0f))
            ++crossings;
    return crossings * rate / (2.0 * (to - from));
}

inline double rmsOf (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    double sum = 0.0;
    auto* d = b.getReadPointer (channel);
    for (int i = from; i < to; ++i)
        sum += (double) d[i] * d[i];
    return std::sqrt (sum / (to - from));
}

/** The largest difference from 0.5 sin(2 pi f n / rate) over the channel. */
inline double errorFromTone (const juce::AudioBuffer<float>& b, int channel, double rate, double freq, int frames)
{
    double worst = 0.0;
    auto* d = b.getReadPointer (channel);
    for (int i = 0; i < frames; ++i)
        worst = std::max (worst, std::abs (d[i] - 0.5 * std::sin (2 * juce::MathConstants<double>::pi * freq * i / rate)));
    return worst;
}
} // namespace vdtest
