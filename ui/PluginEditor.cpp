/*
 * Sets the window's size during construction, as JUCE expects of an editor, and paints it black.
 */
#include "ui/PluginEditor.h"

#include "core/PluginProcessor.h"

VardelloEditor::VardelloEditor (VardelloProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (960, 600);
}

VardelloEditor::~VardelloEditor() = default;

void VardelloEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
