/*
 * Declares an editor window that paints itself and keeps its processor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VardelloProcessor;

/** The plug-in window (placeholder until the screen lands). */
class VardelloEditor : public juce::AudioProcessorEditor
{
public:
    explicit VardelloEditor (VardelloProcessor& p);
    ~VardelloEditor() override;

    void paint (juce::Graphics& g) override;

private:
    /* Hides the base class's member of the same name, giving the plug-in's own type. */
    VardelloProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VardelloEditor)
};
