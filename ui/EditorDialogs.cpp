#include "ui/PluginEditor.h"

// The dialogs and file choosers of the window. They open nothing yet: the window, the screen and
// their actions are wired so each dialog only has to fill in its body here.

void VardelloEditor::chooseSample() {}

void VardelloEditor::loadFile (const juce::File&) {}

void VardelloEditor::saveMidi() {}
