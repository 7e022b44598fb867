// Saving and restoring the plug-in state with the host's project.
#include "core/PluginProcessor.h"

void VardelloProcessor::getStateInformation (juce::MemoryBlock&) {}
void VardelloProcessor::setStateInformation (const void*, int) {}
