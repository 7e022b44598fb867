// MIDI files of the shaped notes: the processor gathers the inputs, MidiExport lays out the tracks.
#include "core/processor/PluginProcessor.h"

#include "core/notes/MidiExport.h"
#include "core/notes/MidiFileWriter.h"
#include "core/notes/Shaping.h"
#include "core/platform/SafeSave.h"

namespace
{
std::vector<vd::MidiTrack> layoutOf (const VardelloProcessor& p, const std::string& instrument, bool oneTrack)
{
    auto shaped = vd::shape (p.notes, vd::shapingGrid (p.grid), p.shapeSettings());
    return vd::layoutMidi (shaped, vd::midiTempo (p.grid), instrument, oneTrack);
}
} // namespace

juce::MidiFile VardelloProcessor::buildMidiFile (const std::string& instrument, bool oneTrack) const
{
    return vd::toMidiFile (layoutOf (*this, instrument, oneTrack));
}

juce::String VardelloProcessor::writeMidiFile (const juce::File& file) const
{
    auto layout = (int) apvts.state.getChildWithName ("UI").getProperty ("midifiles", 1);
    // The bytes come straight from the track layout (the same bytes buildMidiFile's object
    // would write), which keeps a save of a long transcription quick.
    auto bytes = vd::midiFileBytes (layoutOf (*this, {}, layout != 2));
    return vd::saveFileSafely (bytes.data(), bytes.size(), file);
}
