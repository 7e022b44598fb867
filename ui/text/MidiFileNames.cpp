/*
 * Derives MIDI file names, and the messages about them, from a sample path or a chosen file. Only
 * saveTarget looks at the disk, and it does so after the extension is corrected.
 */
#include "ui/text/MidiFileNames.h"

namespace vd::files
{
juce::String baseName (bool hasSample, const juce::String& samplePath)
{
    if (! hasSample)
        return "transcription";
    return juce::File::createLegalFileName (juce::File (samplePath).getFileNameWithoutExtension());
}

juce::String midiFileName (bool hasSample, const juce::String& samplePath)
{
    return baseName (hasSample, samplePath) + "_midi.mid";
}

juce::String instrumentFileName (const juce::String& base, const juce::String& instrument)
{
    // Base "song" with "bass_guitar" gives "song bass guitar.mid". The extension is added last, so
    // making the name legal cannot alter it.
    return juce::File::createLegalFileName (base + " " + instrument.replaceCharacter ('_', ' ')) + ".mid";
}

juce::File withMidiExtension (const juce::File& chosen)
{
    if (chosen.getFileExtension().equalsIgnoreCase (".mid"))
        return chosen;
    return chosen.withFileExtension (".mid");
}

SaveTarget saveTarget (const juce::File& chosen)
{
    auto file = withMidiExtension (chosen);
    // Typing "song" while song.mid exists gives true; typing "song.mid" gives false, as the name
    // did not change.
    return { file, file != chosen && file.exists() };
}
juce::String couldNotReadMessage (const juce::File& sample) { return "Could not read " + sample.getFileName(); }

juce::String couldNotSaveMessage (const juce::File& midi)
{
    return "Could not save " + midi.getFullPathName() + "\n(check the folder's permissions and the free disk space)";
}

juce::String replaceQuestion (const juce::File& midi)
{
    return midi.getFileName() + " already exists in " + midi.getParentDirectory().getFullPathName()
           + ".\nDo you want to replace it?";
}
} // namespace vd::files
