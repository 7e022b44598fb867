/*
 * Writes the result to disk as MIDI files for a drag out of the plug-in, and tells from the
 * pointer's travel whether a press is a drag or a click. writeDragFiles takes the base name from
 * the sample and hands over to one of two writers, which list just the files that were saved. The
 * press rules keep no state: the caller passes in the pressed area, the distance and whether a
 * drag has begun.
 */
#include "ui/screen/MidiDragFiles.h"

#include "core/notes/Families.h"
#include "core/notes/MidiExport.h"
#include "core/notes/MidiFileWriter.h"
#include "core/notes/Shaping.h"
#include "core/platform/SafeSave.h"
#include "core/processor/PluginProcessor.h"
#include "ui/text/MidiFileNames.h"

namespace vd::drag
{
namespace
{
juce::StringArray writeOneFile (const VardelloProcessor& p, const juce::File& folder, const juce::String& base)
{
    juce::StringArray written;
    folder.createDirectory();
    auto path = p.writeMidiFile (folder.getChildFile (base + "_midi.mid"));
    // A failed write shows as an empty path or a missing file; either way the list stays empty.
    if (path.isNotEmpty() && juce::File (path).existsAsFile())
        written.add (path);
    return written;
}

juce::StringArray writePerInstrument (const VardelloProcessor& p, const juce::File& folder, const juce::String& base)
{
    juce::StringArray written;
    auto split = folder.getChildFile ("split");
    split.deleteRecursively();  // a link standing there is removed, never followed
    split.createDirectory();

    // Shaped once, before the split, so the list of instruments and the notes of each file come
    // from the same result and not from the raw p.notes.
    const auto shaped = vd::shape (p.notes, vd::shapingGrid (p.grid), p.shapeSettings());
    const auto tempo = vd::midiTempo (p.grid);
    for (const auto& name : vd::instrumentsIn (shaped))
    {
        auto file = split.getChildFile (vd::files::instrumentFileName (base, juce::String (name)));
        const auto bytes = vd::midiFileBytes (vd::layoutMidi (shaped, tempo, name, false));
        auto path = vd::saveFileSafely (bytes.data(), bytes.size(), file);
        if (path.isNotEmpty())
            written.add (path);
    }
    return written;
}
} // namespace

juce::File instanceFolder (const juce::String& instanceId)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Vardello").getChildFile (instanceId);
}

juce::StringArray writeDragFiles (const VardelloProcessor& p, const juce::File& folder, int mode)
{
    const auto base = vd::files::baseName (p.sampleLength >= 1, p.samplePath);
    return mode == 2 ? writePerInstrument (p, folder, base) : writeOneFile (p, folder, base);
}

bool movedLikeADrag (int pixelsFromPress) { return pixelsFromPress > 5; }

bool dragMayStart (int pressed, bool dragStarted, bool hasNotes, bool transcribing, int pixelsFromPress)
{
    return (pressed == 8 || pressed == 12) && ! dragStarted && hasNotes && ! transcribing && movedLikeADrag (pixelsFromPress);
}

// Needs the farthest distance of the press, not the last one: a pointer that went 9 pixels away
// and came back to 2 is no click, while exactly 5 still is.
bool isDragClick (int pressed, bool dragStarted, int farthestPixelsFromPress)
{
    return pressed == 8 && ! dragStarted && ! movedLikeADrag (farthestPixelsFromPress);
}
} // namespace vd::drag
