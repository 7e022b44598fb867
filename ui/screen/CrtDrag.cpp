/*
 * Writes the MIDI files for the current result and hands them to JUCE as an external file drag.
 */
#include "ui/screen/CrtScreen.h"

#include "core/processor/PluginProcessor.h"
#include "ui/screen/MidiDragFiles.h"

void CrtScreen::startMidiDrag()
{
    // Set before the files are written, so it stays true even when there are none to drag.
    dragStarted = true;
    auto files = vd::drag::writeDragFiles (processor, vd::drag::instanceFolder (processor.instanceId),
                                           uiInt ("midifiles", 1));
    if (files.isEmpty())
        return;
    // The callback can run after the screen has been deleted; the safe pointer is null by then.
    juce::Component::SafePointer<CrtScreen> safe (this);
    juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this, [safe]
    {
        if (safe != nullptr)
            safe->toast (juce::String (juce::CharPointer_UTF8 ("MIDI \xe2\x86\x92 DAW \xe2\x9c\x93")), false, 1.8);
    });
}
