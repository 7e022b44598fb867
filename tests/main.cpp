#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/WindowTestHelpers.h"

// One framework instance (message manager on this thread) for the whole run.
int main (int argc, char** argv)
{
    // Before the framework looks up the window-manager atoms of a bare virtual display.
    if (vdtest::haveDisplay())
        vdtest::makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
