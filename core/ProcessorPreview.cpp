// The preview: the play-list hand-over and the audio callback.
#include "core/PluginProcessor.h"

void VardelloProcessor::prepareToPlay (double rate, int) { deviceRate = rate; }
void VardelloProcessor::releaseResources() {}

void VardelloProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused (buffer);
    midi.clear();
}

void VardelloProcessor::rebuildPlayback() { ++version; }
