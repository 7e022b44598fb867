/*
 * Checks how raw notes become the notes that are played and saved. The Shape tests pass notes, a
 * grid and settings to vd::shape and go through its steps one at a time: quantizing, length
 * filter, transposing, velocity, family filter, sorting, overlaps and legato. A large random input
 * then checks the rules that must hold for the whole result. The ShapeSettings tests cover the
 * step before, where a VardelloProcessor turns its parameters into those settings, including a
 * family mask that depends on the notes present.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/ExactCompare.h"
#include "core/notes/Families.h"
#include "core/notes/Shaping.h"
#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"

namespace
{
// The defaults matter to the expected values: loudness 0.5 gives velocity 81 at the default
// dynamics, which the overlap table relies on.
vd::Note note (const std::string& inst, double start, double end, int pitch = 60, float loud = 0.5f)
{
    return { pitch, start, end, inst, loud };
}

// Marks the grid as found and leaves the beats per bar at their default.
vd::Grid gridAt (double bpm, double downbeat = 0.0)
{
    vd::Grid g;
    g.bpm = bpm;
    g.downbeat = downbeat;
    g.found = true;
    return g;
}

vd::ShapeSettings quantized (float q, int grid)
{
    vd::ShapeSettings s;
    s.quantize = q;
    s.grid = grid;
    // Turns off the length filter, so a short note in a quantize case cannot vanish for another
    // reason.
    s.minLen = 0.0f;
    return s;
}
} // namespace

TEST (Shape, EmptyInputGivesEmptyOutputWhateverTheSettings)
{
    vd::ShapeSettings busy;
    busy.quantize = 1.0f;
    busy.legato = 1.0f;
    busy.transpose = 12;
    busy.familyMask = 0xff;
    // The tempos of 0 and below are there because a beat is 60 / bpm, which has no usable value
    // for them.
    for (auto& s : { vd::ShapeSettings {}, busy })
        for (double bpm : { 120.0, 0.0, -1.0 })
            EXPECT_TRUE (vd::shape ({}, gridAt (bpm), s).empty());
}

TEST (Shape, QuantizeMovesStartAndEndTowardsTheGrid)
{
    struct Case
    {
        const char* what;
        double bpm, downbeat;
        int grid;
        float q;
        double start, end, expectedStart, expectedEnd;
    };
    // The beat at 21 BPM, about 2.857 s: the slowest tempo in the table that is above 20 and so
    // keeps its own length.
    const double slowBeat = 60.0 / 21.0;
    const Case cases[] = {
        { "0.30 goes up to 0.5", 120, 0, 0, 1, 0.30, 1.10, 0.5, 1.0 },
        { "0.20 goes down to 0.0", 120, 0, 0, 1, 0.20, 0.70, 0.0, 0.5 },
        { "half-way 0.25 goes up", 120, 0, 0, 1, 0.25, 0.80, 0.5, 1.0 },
        { "before the downbeat clamps to 0", 120, 0.3, 0, 1, 0.02, 0.90, 0.0, 0.8 },
        { "half strength moves half-way", 120, 0, 0, 0.5f, 0.30, 1.10, 0.4, 1.05 },
        { "quantize off keeps times", 120, 0, 0, 0, 0.30, 1.10, 0.30, 1.10 },
        { "quantize off clamps a negative start", 120, 0, 0, 0, -0.30, 1.10, 0.0, 1.10 },
        // A beat of 3 s: the end lands on 3.0 too and the minimum duration q * step / 2 = 1.5 s holds.
        { "bpm 20 uses a 3 s beat", 20, 0, 0, 1, 1.6, 4.0, 3.0, 4.5 },
        { "bpm 0 uses a 3 s beat", 0, 0, 0, 1, 1.6, 4.0, 3.0, 4.5 },
        { "negative bpm uses a 3 s beat", -10, 0, 0, 1, 1.6, 4.0, 3.0, 4.5 },
        { "bpm 21 uses its own beat", 21, 0, 0, 1, 1.6, 6.0, slowBeat, 2 * slowBeat },
        { "grid 9 acts as 1/32", 120, 0, 9, 1, 0.1, 0.4, 0.125, 0.375 },
        { "grid -3 acts as 1/4", 120, 0, -3, 1, 0.30, 1.10, 0.5, 1.0 },
        { "1/8T has three steps a beat", 120, 0, 2, 1, 0.30, 0.62, 1.0 / 3.0, 2.0 / 3.0 },
    };
    // Each time moves to downbeat + n * step by the share q. At 120 BPM with quarter steps of 0.5
    // s and q 0.5, 0.30 goes half-way to 0.5, which is 0.4. With the downbeat at 0.3, 0.02 lies
    // 0.56 steps before it, rounds to one step before, -0.2, and is clamped to 0. Grid numbers
    // outside the list act as the nearest end of it.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto out = vd::shape ({ note ("acoustic_piano", c.start, c.end) }, gridAt (c.bpm, c.downbeat),
                              quantized (c.q, c.grid));
        ASSERT_EQ (out.size(), 1u);
        EXPECT_NEAR (out[0].start, c.expectedStart, 1e-9);
        EXPECT_NEAR (out[0].end, c.expectedEnd, 1e-9);
    }
}

TEST (Shape, MinimumLengthAndMinimumDuration)
{
    struct Case
    {
        const char* inst;
        double start, end;
        // In milliseconds, while the times of the note are in seconds.
        float minLen;
        bool kept;
        double expectedEnd;
    };
    const Case cases[] = {
        { "drums", 0.0, 0.01, 250, true, 0.05 },           // survives and is lengthened
        { "acoustic_piano", 0.0, 0.01, 250, false, 0 },
        { "acoustic_piano", 0.0, 0.01, 30, false, 0 },
        { "acoustic_piano", 0.25, 0.5, 250, true, 0.5 },   // exactly minLen long stays
        { "acoustic_piano", 0.25, 0.49, 250, false, 0 },
        { "timpani", 0.0, 0.01, 250, false, 0 },           // only "drums" is a drum note
        { "Drums", 0.0, 0.01, 5, true, 0.02 },             // pitched: at least 20 ms
        { "acoustic_piano", 1.0, 1.005, 0, true, 1.02 },
        { "drums", 2.0, 2.5, 250, true, 2.5 },
    };
    // The filter looks at the incoming length, before any stretching. That is why a piano note of
    // 10 ms is dropped at a minimum of 30 ms and not saved by the 20 ms that pitched notes are
    // stretched to. Drums skip the filter and are stretched to 50 ms.
    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.inst) + " " + std::to_string (c.end - c.start));
        vd::ShapeSettings s;
        s.minLen = c.minLen;
        auto out = vd::shape ({ note (c.inst, c.start, c.end) }, gridAt (120), s);
        ASSERT_EQ (out.size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            EXPECT_NEAR (out[0].end, c.expectedEnd, 1e-12);
        }
    }
}

TEST (Shape, TransposeClampsAndLeavesDrumsAlone)
{
    struct Case
    {
        const char* inst;
        int pitch, transpose, expected;
    };
    // 120 + 24 = 144 is held at 127 and 10 - 24 = -14 at 0. Names are compared with their case, so
    // "Drums" is a pitched instrument and moves from 60 to 65.
    const Case cases[] = {
        { "acoustic_piano", 120, 24, 127 }, { "acoustic_piano", 10, -24, 0 }, { "drums", 36, 12, 36 },
        { "drums", 36, -24, 36 },           { "acoustic_piano", 60, 5, 65 },  { "Drums", 60, 5, 65 },
        { "timpani", 40, 2, 42 },
    };
    for (auto& c : cases)
    {
        vd::ShapeSettings s;
        s.transpose = c.transpose;
        auto out = vd::shape ({ note (c.inst, 0.0, 0.5, c.pitch) }, gridAt (120), s);
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (out[0].pitch, c.expected) << c.inst << " " << c.pitch << " " << c.transpose;
    }
}

TEST (Shape, VelocityFollowsLoudnessByTheDynamicsAmount)
{
    struct Case
    {
        const char* inst;
        float loud, dynamics;
        int expected;
    };
    const Case cases[] = {
        { "acoustic_piano", 0.5f, 0.7f, 81 },  // 0.7 * (73.5 - 100) + 100 = 81.45
        { "drums", 0.5f, 0.7f, 81 },
        { "acoustic_piano", 0.9f, 0.0f, 100 },
        { "acoustic_piano", 0.0f, 1.0f, 20 },
        { "acoustic_piano", 1.0f, 1.0f, 127 },
        { "acoustic_piano", 0.5f, 1.0f, 74 },  // 73.5 rounds away from zero
        { "acoustic_piano", 2.0f, 1.0f, 127 }, // loudness clamped to 1
        { "acoustic_piano", -1.0f, 1.0f, 20 },
        { "acoustic_piano", 0.5f, 1.5f, 74 },  // dynamics clamped to 1
        { "acoustic_piano", 0.0f, -1.0f, 100 },
    };
    // Loudness 0 to 1 maps to a velocity of 20 to 127, so 0.5 gives 20 + 107 * 0.5 = 73.5.
    // Dynamics then blends between a flat 100 at 0 and that value at 1. Both inputs are clamped to
    // 0..1 before they are used.
    for (auto& c : cases)
    {
        vd::ShapeSettings s;
        s.dynamics = c.dynamics;
        auto out = vd::shape ({ note (c.inst, 0.0, 0.5, 60, c.loud) }, gridAt (120), s);
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (out[0].velocity, c.expected) << c.inst << " loud " << c.loud << " dynamics " << c.dynamics;
    }
}

TEST (Shape, FamilyMaskKeepsOnlyTheNamedFamilies)
{
    // Bit n of the mask stands for family n: the piano is in 0, the bass in 2, and the synth in 4,
    // where the unlisted "kazoo" falls too.
    const std::vector<vd::Note> notes { note ("acoustic_piano", 0.0, 0.5), note ("electric_bass", 0.1, 0.5),
                                        note ("kazoo", 0.2, 0.5), note ("synth_lead", 0.3, 0.5) };
    struct Case
    {
        std::uint32_t mask;
        std::vector<std::string> expected;
    };
    // A mask of 0 means no filter, not an empty result. A mask that names only a family without
    // notes, such as bit 7 here, does give an empty result.
    const Case cases[] = {
        { 0u, { "acoustic_piano", "electric_bass", "kazoo", "synth_lead" } },
        { 1u << 2, { "electric_bass" } },
        { 1u << 4, { "kazoo", "synth_lead" } },
        { (1u << 0) | (1u << 2), { "acoustic_piano", "electric_bass" } },
        { 1u << 7, {} },
    };
    for (auto& c : cases)
    {
        vd::ShapeSettings s;
        s.familyMask = c.mask;
        std::vector<std::string> names;
        for (auto& n : vd::shape (notes, gridAt (120), s))
            names.push_back (n.inst);
        EXPECT_EQ (names, c.expected) << "mask " << c.mask;
    }
}

TEST (Shape, SortsByStartThenPitchAndKeepsFamiliesAndNames)
{
    // The input is out of order on purpose. Drums and kazoo both start at 0.5, so pitch decides:
    // 36 comes before 64.
    auto out = vd::shape ({ note ("voice", 1.0, 1.5, 70), note ("kazoo", 0.5, 1.0, 64), note ("drums", 0.5, 0.6, 36),
                            note ("acoustic_piano", 0.0, 0.4, 72) },
                          gridAt (120), {});
    ASSERT_EQ (out.size(), 4u);
    const std::tuple<double, int, const char*, int> expected[] = {
        { 0.0, 72, "acoustic_piano", 0 }, { 0.5, 36, "drums", 3 }, { 0.5, 64, "kazoo", 4 }, { 1.0, 70, "voice", 7 } };
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (out[i].start, std::get<0> (expected[i]));
        EXPECT_EQ (out[i].pitch, std::get<1> (expected[i]));
        EXPECT_EQ (out[i].inst, std::get<2> (expected[i]));
        EXPECT_EQ (out[i].family, std::get<3> (expected[i]));
    }
}

TEST (Shape, OverlapsOfOneInstrumentAndPitchAreMergedOrCut)
{
    struct Case
    {
        const char* what;
        std::vector<vd::Note> in;
        std::vector<std::tuple<std::string, double, double, int>> expected;  // inst, start, end, velocity
    };
    // Overlaps are resolved for each pair of instrument and pitch. Two onsets within a microsecond
    // become one note with the earlier start, the later end and the higher velocity: loudness 0.9
    // gives 116.3, and 0.7 * 16.3 + 100 = 111.41, so 111. Onsets further apart stay two notes, and
    // the earlier one ends where the later one starts.
    const Case cases[] = {
        { "same onset within 1 us merges: later end, higher velocity",
          { note ("acoustic_piano", 0.5, 0.8, 60, 0.2f), note ("acoustic_piano", 0.5000005, 1.2, 60, 0.9f) },
          { { "acoustic_piano", 0.5, 1.2, 111 } } },
        { "same notes on two instruments both stay",
          { note ("acoustic_piano", 0.5, 0.8), note ("acoustic_guitar", 0.5, 0.8) },
          { { "acoustic_piano", 0.5, 0.8, 81 }, { "acoustic_guitar", 0.5, 0.8, 81 } } },
        { "a later start cuts the earlier note",
          { note ("acoustic_piano", 0.5, 1.5), note ("acoustic_piano", 1.0, 2.0) },
          { { "acoustic_piano", 0.5, 1.0, 81 }, { "acoustic_piano", 1.0, 2.0, 81 } } },
        { "drum notes are cut too",
          { note ("drums", 0.0, 0.3, 36), note ("drums", 0.1, 0.4, 36) },
          { { "drums", 0.0, 0.1, 81 }, { "drums", 0.1, 0.4, 81 } } },
        { "other pitches are left alone",
          { note ("acoustic_piano", 0.5, 1.5, 60), note ("acoustic_piano", 1.0, 2.0, 62) },
          { { "acoustic_piano", 0.5, 1.5, 81 }, { "acoustic_piano", 1.0, 2.0, 81 } } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto out = vd::shape (c.in, gridAt (120), vd::ShapeSettings {});
        // Notes equal in start and pitch may come in any order.
        std::stable_sort (out.begin(), out.end(), [] (auto& a, auto& b)
                          { return std::tie (a.start, a.pitch, a.inst) < std::tie (b.start, b.pitch, b.inst); });
        auto expected = c.expected;
        // This order leaves out the pitch, unlike the one used for out. The two agree because
        // notes with equal starts in these cases also have equal pitches; a case with a chord
        // would need the pitch here as well.
        std::sort (expected.begin(), expected.end(), [] (auto& a, auto& b)
                   { return std::tie (std::get<1> (a), std::get<0> (a)) < std::tie (std::get<1> (b), std::get<0> (b)); });
        ASSERT_EQ (out.size(), expected.size());
        for (size_t i = 0; i < out.size(); ++i)
        {
            auto& [inst, start, end, velocity] = expected[i];
            EXPECT_EQ (out[i].inst, inst);
            EXPECT_DOUBLE_EQ (out[i].start, start);
            EXPECT_DOUBLE_EQ (out[i].end, end);
            EXPECT_EQ (out[i].velocity, velocity);
        }
    }
}

TEST (Shape, LegatoClosesSmallGapsToTheNextOnsetOfTheSameInstrument)
{
    struct Case
    {
        const char* what;
        double bpm;
        float legato;
        std::vector<vd::Note> in;
        // The last note of an instrument has no next onset, so its end stays as it was.
        std::vector<double> expectedEnds;  // in shaped order
    };
    // At 120 BPM legato 0.5 closes gaps up to 0.25 s.
    const Case cases[] = {
        { "a gap of 0.2 s is closed", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.5, 0.9 } },
        { "a gap of 0.3 s is not", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.2, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.2, 0.9 } },
        { "a chord partner within 0.1 ms is skipped", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.00005, 0.3, 64),
            note ("acoustic_piano", 0.5, 0.9, 62) },
          { 0.5, 0.5, 0.9 } },
        { "another instrument does not count", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_guitar", 0.5, 0.9, 62) }, { 0.3, 0.9 } },
        { "drum notes take no part", 120, 0.5f,
          { note ("drums", 0.0, 0.3, 36), note ("drums", 0.5, 0.9, 38) }, { 0.3, 0.9 } },
        { "overlapping notes are left alone", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.6, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.6, 0.9 } },
        { "legato off", 120, 0.0f,
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.3, 0.9 } },
        { "a slow grid uses the 3 s beat", 20, 0.1f,  // largest gap 0.3 s
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.5, 0.9 } },
        { "the same gap at 120 BPM stays", 120, 0.1f,  // largest gap 0.05 s
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.5, 0.9, 62) }, { 0.3, 0.9 } },
        { "only the next onset is considered", 120, 0.5f,
          { note ("acoustic_piano", 0.0, 0.3, 60), note ("acoustic_piano", 0.2, 0.28, 64),
            note ("acoustic_piano", 0.5, 0.9, 62) },
          { 0.3, 0.5, 0.9 } },
    };
    // The largest gap is legato times the beat: 0.5 * 0.5 s = 0.25 s at 120 BPM, and 0.1 * 3 s =
    // 0.3 s at 20 BPM. In the last case the first note ends at 0.3, after the next onset at 0.2,
    // so it is left alone although 0.5 would be within reach. The second note, from 0.2 to 0.28,
    // is extended over its gap of 0.22 s. The pitches differ so that the cutting of overlaps plays
    // no part.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        vd::ShapeSettings s;
        s.legato = c.legato;
        auto out = vd::shape (c.in, gridAt (c.bpm), s);
        ASSERT_EQ (out.size(), c.expectedEnds.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_DOUBLE_EQ (out[i].end, c.expectedEnds[i]) << "note " << i;
    }
}

TEST (Shape, LargeRandomInputComesOutSortedAndOverlapFree)
{
    // A fixed seed repeats the same input on each run of one build. The distributions may differ
    // between standard libraries, so the checks below test rules and not particular values.
    std::mt19937 rng (7);
    // Starts below 0 and lengths near 0 are included, so clamping, dropping and stretching all
    // take part.
    std::uniform_real_distribution<double> when (-1.0, 60.0), length (0.0, 2.0);
    std::uniform_int_distribution<int> pitch (20, 100), which (0, 5);
    const char* names[] = { "acoustic_piano", "drums", "electric_bass", "kazoo", "violin", "voice" };
    std::vector<vd::Note> in;
    for (int i = 0; i < 5000; ++i)
    {
        auto start = when (rng);
        in.push_back (note (names[which (rng)], start, start + length (rng), pitch (rng), 0.6f));
        // The new note is complete before push_back may move the vector's storage, so reading
        // in.back() in the arguments is fine. An offset of 0.4 microseconds lies inside the window
        // in which onsets merge.
        if (i % 5 == 0)  // exact repeats and near-simultaneous chords
            in.push_back (note (in.back().inst, in.back().start + 0.0000004, in.back().end + 0.1, in.back().pitch));
    }
    vd::ShapeSettings s;
    s.quantize = 0.6f;
    s.legato = 0.75f;
    // Pitches from 97 to 100 all end up at 127 after the clamp. Notes that were on different
    // pitches then share one, so overlaps have to be resolved on the transposed pitch for the
    // check below to hold.
    s.transpose = 30;
    auto out = vd::shape (in, gridAt (97.0, 0.21), s);
    // Without this an empty result would pass every check in the loop.
    ASSERT_FALSE (out.empty());

    // The latest note seen for each instrument and pitch. The pointers lead into out, which must
    // not change while the loop runs.
    std::map<std::pair<std::string, int>, const vd::ShapedNote*> last;
    for (size_t i = 0; i < out.size(); ++i)
    {
        auto& n = out[i];
        EXPECT_GE (n.start, 0.0);
        EXPECT_GT (n.end, n.start);
        EXPECT_TRUE (n.velocity >= 1 && n.velocity <= 127);
        EXPECT_TRUE (n.pitch >= 0 && n.pitch <= 127);
        if (i > 0)
        {
            // Sorted by start, and by pitch among notes that start at the very same time.
            EXPECT_TRUE (out[i - 1].start < n.start || (vd::exactlyEqual (out[i - 1].start, n.start) && out[i - 1].pitch <= n.pitch));
        }
        // A key not seen before gets a null pointer from operator[]. This is a reference into the
        // map, so the assignment at the end of the loop updates the entry.
        auto& previous = last[{ n.inst, n.pitch }];
        if (previous != nullptr)
        {
            EXPECT_LE (previous->end, n.start) << n.inst << " " << n.pitch << " at " << n.start;
        }
        previous = &n;
    }
}

TEST (ShapeSettings, ComeFromTheRawParameterValues)
{
    VardelloProcessor p;
    // setValueNotifyingHost takes a value normalised to 0..1, so the raw value is converted
    // through the parameter's own range first.
    auto set = [&p] (const juce::String& id, float raw)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    };
    // Read before anything is set. Other tests lean on these defaults, for instance the 30 ms
    // minimum length and the dynamics of 0.7.
    auto defaults = p.shapeSettings();
    EXPECT_FLOAT_EQ (defaults.quantize, 0.0f);
    EXPECT_EQ (defaults.grid, 3);
    EXPECT_FLOAT_EQ (defaults.minLen, 30.0f);
    EXPECT_FLOAT_EQ (defaults.legato, 0.0f);
    EXPECT_FLOAT_EQ (defaults.dynamics, 0.7f);
    EXPECT_EQ (defaults.transpose, 0);
    EXPECT_EQ (defaults.familyMask, 0u);

    set (vd::param::quantize, 50.0f);
    set (vd::param::grid, 2.0f);
    set (vd::param::minLen, 120.0f);
    set (vd::param::legato, 0.25f);
    set (vd::param::dynamics, 40.0f);
    set (vd::param::transpose, -7.0f);
    auto s = p.shapeSettings();
    // Quantize and dynamics are percentages as parameters and fractions in the settings: 50
    // becomes 0.5 and 40 becomes 0.4. The other values set above pass through unscaled.
    EXPECT_FLOAT_EQ (s.quantize, 0.5f);
    EXPECT_EQ (s.grid, 2);
    EXPECT_FLOAT_EQ (s.minLen, 120.0f);
    EXPECT_NEAR (s.legato, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (s.dynamics, 0.4f);
    EXPECT_EQ (s.transpose, -7);
}

TEST (ShapeSettings, AMaskOfOnlyAbsentFamiliesIsDropped)
{
    struct Case
    {
        const char* what;
        std::vector<int> familiesOn;
        std::vector<std::string> notes;
        std::uint32_t expected;
    };
    // The mask is judged as a whole. One family with notes is enough to keep all its bits, so bit
    // 6 stays beside bit 2 although no note belongs to it. If none has notes it becomes 0, which
    // vd::shape takes as no filter, so the document does not fall silent. Without notes there is
    // nothing to judge by and the mask stays.
    const Case cases[] = {
        { "no notes keep the mask", { 2 }, {}, 1u << 2 },
        { "only absent families asked: nothing filtered", { 2, 6 }, { "acoustic_piano", "drums" }, 0u },
        { "a present family keeps the mask", { 2, 6 }, { "acoustic_piano", "electric_bass" }, (1u << 2) | (1u << 6) },
        { "an unlisted name counts as synth", { 4 }, { "kazoo" }, 1u << 4 },
        { "all off", {}, { "kazoo" }, 0u },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so the switches and notes of the case before do not carry
        // over.
        VardelloProcessor p;
        for (int f : c.familiesOn)
            p.apvts.getParameter (vd::param::family (f))->setValueNotifyingHost (1.0f);
        for (auto& n : c.notes)
            p.notes.push_back (note (n, 0.0, 0.5));
        EXPECT_EQ (p.shapeSettings().familyMask, c.expected);
    }
}
