/*
 * Checks a newly built processor before any sample is loaded: one unnamed program, no MIDI, no
 * tail, no notes, and 120 BPM not marked as found.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "tests/TestHelpers.h"

TEST (Processor, FreshInstanceReportsItsIdentity)
{
    VardelloProcessor p;
    EXPECT_EQ (p.getName(), "Vardello");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_TRUE (p.notes.empty());
    EXPECT_DOUBLE_EQ (p.grid.bpm, 120.0);
    EXPECT_FALSE (p.grid.found);
}
