#pragma once

#include <juce_core/juce_core.h>

// What an MPEG audio (mp3) file's frames hold, read from their headers.
namespace vd
{
/** Samples per channel in one frame of the MPEG audio stream that `in` holds from its current
    position: the first frame header after any ID3v2 tag, at the given sample rate, decides.
    384 for Layer I, 1152 for Layer II and for Layer III of MPEG-1 (32, 44.1, 48 kHz), 576 for
    Layer III of MPEG-2 and 2.5 (8 to 24 kHz). 0 when no such header is found near the start. */
int mpegSamplesPerFrame (juce::InputStream& in, double sampleRate);

/** The same for the four bytes of one header, big-endian; 0 when they are no header. */
int mpegSamplesPerFrame (juce::uint32 header, double sampleRate);
} // namespace vd
