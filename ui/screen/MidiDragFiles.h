#pragma once

#include <juce_core/juce_core.h>

class VardelloProcessor;

// The MIDI files a drag into the DAW carries, written before the drag begins. Message thread
// (they read the processor's document).
namespace vd::drag
{
/** The drag folder of one plug-in instance: <temporary folder>/Vardello/<instance id>. The
    processor removes it when it goes. */
juce::File instanceFolder (const juce::String& instanceId);

/** Writes the result into `folder`: mode 2 one file per instrument in its "split" sub-folder (the
    files of an earlier drag removed first), any other mode one file with every note. Returns the
    full paths of the files written; a file that could not be written is left out, and a failed
    write never leaves a half-written file behind. */
juce::StringArray writeDragFiles (const VardelloProcessor& p, const juce::File& folder, int mode);

/** Whether a press has gone farther from where it began (in whole component pixels) than a click
    may wander: the one rule both for starting a drag and for telling a click. */
bool movedLikeADrag (int pixelsFromPress);

/** A press on DRAG (8) or the result (12) turns into a drag once it moved more than 5 pixels, at
    most once per press, only over a finished result. */
bool dragMayStart (int pressed, bool dragStarted, bool hasNotes, bool transcribing, int pixelsFromPress);

/** A release on DRAG that saves (or says there is nothing yet): no drag ran in the press and the
    pointer never went farther than a click may, however long the press was held. */
bool isDragClick (int pressed, bool dragStarted, int farthestPixelsFromPress);
} // namespace vd::drag
