#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/SettingsWriter.h"
#include "tests/WindowTestHelpers.h"

#include <cstring>

// One framework instance (message manager on this thread) for the whole run.
int main (int argc, char** argv)
{
    // A helper process of a test, not a test run.
    if (argc > 1 && std::strcmp (argv[1], vdtest::settingsWriterFlag) == 0)
        return vdtest::settingsWriterMain (argc, argv);
    // Before the framework looks up the window-manager atoms of a bare virtual display.
    if (vdtest::haveDisplay())
        vdtest::makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
