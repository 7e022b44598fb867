#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// One framework instance (message manager on this thread) for the whole run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
