#pragma once

#include <juce_core/juce_core.h>

// Where a chained Ogg Vorbis file stops being the sound its reader opened.
namespace vd
{
/** The byte position of the first Ogg page that begins a Vorbis stream (a first page whose
    first packet is a Vorbis identification header) with another channel count or rate than the
    file's first such page, or whose header is cut too short to tell: from there on the file is
    another sound. The framework's Ogg reader takes its channel count from the first link only and
    copies that many channels out of every later link's decoded frames, so a mono link after a
    stereo one makes it read past the decoder's channel list. -1 when every Vorbis stream has the
    first one's format (or there is none). Every "OggS" in the file counts as a page, wherever it
    lies, so no page the decoder's own search could find escapes the check. */
juce::int64 oggFormatChangeAt (juce::InputStream& in);
} // namespace vd
