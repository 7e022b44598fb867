#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Audio decoders that come from the operating system rather than the framework's basic formats.
namespace vd::platform
{
/** Adds the decoders this system offers beyond the framework's basic formats, after them:
    on macOS nothing (the basic formats already hold the system's Core Audio decoders, which
    read mp3 and m4a); elsewhere an FFmpeg-based reader for m4a/AAC, which takes only mov/mp4
    containers and raw ADTS streams and opens nothing but the stream it is given. The framework's
    own mp3 reader is among the basic formats there. */
void registerSystemDecoders (juce::AudioFormatManager& formats);
} // namespace vd::platform
