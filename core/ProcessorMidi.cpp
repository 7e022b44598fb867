// MIDI files of the shaped notes.
#include "core/PluginProcessor.h"

juce::MidiFile VardelloProcessor::buildMidiFile (const std::string&, bool) const { return {}; }
juce::String VardelloProcessor::writeMidiFile (const juce::File&) const { return {}; }
