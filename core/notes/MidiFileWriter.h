#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

#include "core/notes/MidiExport.h"

// Standard MIDI File bytes and a save that never destroys the file it replaces.
namespace vd
{
/** The Standard MIDI File (format 1, 960 ticks per quarter) of the tracks, byte for byte what the
    framework's MidiFile::writeTo gives for toMidiFile (tracks), without building that object. */
std::vector<std::uint8_t> midiFileBytes (const std::vector<MidiTrack>& tracks);

/** Writes the bytes next to `destination` under a temporary name, flushes and checks them, then
    renames that file over the destination. Returns the destination's full path, or an empty text
    on any failure, in which case whatever stood at the destination is left as it was. */
juce::String saveFileSafely (const void* data, std::size_t size, const juce::File& destination);

/** A framework MIDI file saved as format 1 the same way. */
juce::String saveMidiFile (const juce::MidiFile& midi, const juce::File& destination);
} // namespace vd
