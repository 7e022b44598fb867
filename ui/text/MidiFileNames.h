#pragma once

#include <juce_core/juce_core.h>

// Names of the MIDI files the window writes: the save chooser's proposal, the extension it
// insists on, and the files of a drag into the DAW. Pure functions; any thread.
namespace vd::files
{
/** "transcription" without a sample, else the sample's name without its extension, made legal
    as a file name. */
juce::String baseName (bool hasSample, const juce::String& samplePath);

/** The name the save chooser proposes, and the one file of a drag: base + "_midi.mid". */
juce::String midiFileName (bool hasSample, const juce::String& samplePath);

/** The file of a drag's per-instrument mode: base, a space and the instrument with "_" read as
    spaces, made legal, then ".mid". */
juce::String instrumentFileName (const juce::String& base, const juce::String& instrument);

/** The chosen file with ".mid" as its extension; one whose extension is "mid" in any case is kept. */
juce::File withMidiExtension (const juce::File& chosen);

/** Where a save goes, and whether writing there would replace a file the user was not asked
    about: the chooser asked about the typed name, and the corrected name is another file that
    exists. */
struct SaveTarget
{
    juce::File file;
    bool replacesUnconfirmed = false;
};

SaveTarget saveTarget (const juce::File& chosen);

// The texts of the window's file boxes.
juce::String couldNotReadMessage (const juce::File& sample);
juce::String couldNotSaveMessage (const juce::File& midi);
juce::String replaceQuestion (const juce::File& midi);
} // namespace vd::files
