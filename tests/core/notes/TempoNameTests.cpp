#include <gtest/gtest.h>

#include "core/ExactCompare.h"
#include "core/notes/TempoName.h"

#include <juce_core/juce_core.h>

namespace
{
std::optional<double> tempoOf (const char* name)
{
    auto s = juce::String (name).toLowerCase();
    return vd::tempoFromFileName (std::u32string (reinterpret_cast<const char32_t*> (s.toUTF32().getAddress())));
}

struct NameCase
{
    const char* name;
    double expected;  // 0: no tempo
};
} // namespace

TEST (TempoName, ReadsTheNumberNextToBpm)
{
    const NameCase cases[] = {
        { "Loop 120 BPM", 120.0 },
        { "beat-bpm-96", 96.0 },
        { "drums120bpm", 120.0 },
        { "riff-120,5bpm", 120.5 },
        { "kick-2bpm-128", 128.0 },  // the 2 before is out of range, the 128 after is taken
        { "song-300bpm", 0.0 },
        { "track.120.bpm", 0.0 },    // the dot before 120 belongs to the number: 0.12
        { "bpm", 0.0 },
        { "x40bpm", 40.0 },
        { "x250bpm", 250.0 },
        { "x39.9bpm", 0.0 },
        { "x250.1bpm", 0.0 },
        { "BPM_90", 90.0 },
        { "groove 99.bpm", 99.0 },   // trailing dot of the run is dropped
        { "a,bpm", 0.0 },            // a run of only a comma is no number
        { "10bpm 20bpm 130bpm", 130.0 },
        { "bpm-", 0.0 },
        { "120.5.7bpm", 120.5 },     // reading stops where the number cannot go on
        { "no tempo here", 0.0 },
        { "", 0.0 },
    };
    for (auto& c : cases)
    {
        auto t = tempoOf (c.name);
        if (vd::exactlyEqual (c.expected, 0.0)) // the table's mark for "no tempo"
            EXPECT_FALSE (t.has_value()) << c.name << " gave " << t.value_or (0);
        else
        {
            ASSERT_TRUE (t.has_value()) << c.name;
            EXPECT_DOUBLE_EQ (*t, c.expected) << c.name;
        }
    }
}
