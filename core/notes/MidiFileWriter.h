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

/** A framework MIDI file saved as format 1 through saveFileSafely (core/platform/SafeSave.h). */
juce::String saveMidiFile (const juce::MidiFile& midi, const juce::File& destination);
} // namespace vd
