// Sample loading, tempo sources and the engine's results landing in the document.
#include "core/PluginProcessor.h"

bool VardelloProcessor::loadSample (const juce::File&, bool) { return false; }
void VardelloProcessor::storeGrid() {}
void VardelloProcessor::cancelTranscription() {}

// Only builds a path; nothing is created or opened here. The same tag gives the same path each
// time within one instanceId, so a second file written under a tag takes the place of the first.
// With tag "mix" and instanceId "7" the name is Vardello_mix_7.wav. A slash in the tag would be
// taken as a folder separator.
juce::File VardelloProcessor::tempFile (const juce::String& tag) const
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("Vardello_" + tag + "_" + instanceId + ".wav");
}

void VardelloProcessor::engineStatus (const juce::String&) {}
void VardelloProcessor::engineProgress (float) {}
void VardelloProcessor::engineGrid (const vd::Grid&) {}
void VardelloProcessor::engineNotes (std::vector<vd::Note>) {}
void VardelloProcessor::engineFinished (bool, const juce::String&) {}

void VardelloProcessor::TempoListener::engineStatus (const juce::String&) {}
void VardelloProcessor::TempoListener::engineProgress (float) {}
void VardelloProcessor::TempoListener::engineGrid (const vd::Grid&) {}
void VardelloProcessor::TempoListener::engineNotes (std::vector<vd::Note>) {}
void VardelloProcessor::TempoListener::engineFinished (bool, const juce::String&) {}
