#pragma once

#include <functional>

#include "ui/text/EngineDialogText.h"

class VardelloEditor;

// The window's message boxes. Each is shown asynchronously and the framework owns it: the call
// returns at once and never runs a loop of its own on the (host's) message thread.
namespace vd::editorbox
{
/** Opens a two-button message box over the editor. The answer (1 for the first button or
    Return, 0 for the second or Escape) reaches `answer` only while the editor still exists.
    Message thread. */
void show (VardelloEditor& editor, const vd::enginedialog::DialogText& text,
           std::function<void (VardelloEditor&, int)> answer);

/** Opens a warning box over the editor: title "Vardello", the warning icon, the message and one
    button "OK"; its answer does nothing. Message thread. */
void warn (VardelloEditor& editor, const juce::String& message);
} // namespace vd::editorbox
