/*
 * Pins the instrument table and what is derived from it: family names and lists, the MIDI program
 * of a name, the instruments found in a set of notes and the processor's bit mask of families. The
 * expected values are written out by hand, so a change to the table has to be repeated here. Two
 * helpers build notes in which only the instrument name is set.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/notes/Families.h"
#include "core/processor/PluginProcessor.h"

namespace
{
vd::ShapedNote shapedOf (const std::string& inst)
{
    vd::ShapedNote n;
    n.inst = inst;
    return n;
}

vd::Note rawOf (const std::string& inst)
{
    vd::Note n;
    n.inst = inst;
    return n;
}
} // namespace

TEST (Families, NamesAndListSizesFollowTheTable)
{
    struct Row
    {
        int family;
        const char* name;
        size_t count;
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        { 0, "KEYS", 4, "acoustic_piano", "organ" },
        { 1, "GUITAR", 4, "acoustic_guitar", "orchestral_harp" },
        { 2, "BASS", 3, "acoustic_bass", "contrabass" },
        { 3, "DRUMS", 2, "drums", "timpani" },
        { 4, "SYNTH", 3, "synth_lead", "orchestra_hit" },
        { 5, "STRINGS", 5, "violin", "synth_strings" },
        { 6, "WINDS", 13, "trumpet", "flutes" },
        { 7, "VOICE", 1, "voice", "voice" },
    };
    // Kept across all rows, so a name listed in two families is caught as well as one listed twice
    // in the same family.
    std::set<std::string> seen;
    size_t total = 0;
    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (vd::familyName (r.family), r.name);
        auto& list = vd::familyInstruments (r.family);
        // Must hold before front() and back(), which are undefined on an empty list.
        ASSERT_EQ (list.size(), r.count);
        EXPECT_EQ (list.front(), r.first);
        EXPECT_EQ (list.back(), r.last);
        for (auto& name : list)
        {
            EXPECT_TRUE (seen.insert (name).second) << name << " stands in two lists";
            EXPECT_EQ (vd::familyOf (name), r.family) << name;
        }
        total += list.size();
    }
    EXPECT_EQ (total, 35u);
}

TEST (Families, IndicesOutsideTheTableShareOneEmptyList)
{
    auto& above = vd::familyInstruments (8);
    auto& below = vd::familyInstruments (-1);
    EXPECT_TRUE (above.empty());
    // Compares addresses and not contents: references taken for different bad indices have to name
    // one and the same object.
    EXPECT_EQ (&above, &below);
    EXPECT_EQ (&above, &vd::familyInstruments (1000));
}

TEST (Families, UnlistedNamesBelongToSynth)
{
    // Names match exactly, so another case or a trailing space makes a name unlisted. Family 4 is
    // the answer for these and for real synths alike, so it does not show that a name is listed;
    // instrumentsIn drops the unlisted ones.
    for (const char* name : { "Drums", "kazoo", "", "acoustic_piano ", "VOICE" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (vd::familyOf (name), 4);
        EXPECT_EQ (vd::gmProgram (name), 0);
        EXPECT_TRUE (vd::instrumentsIn ({ shapedOf (name) }).empty());
    }
}

TEST (Families, GridStepsPerChoice)
{
    const std::array<int, 6> expected { 1, 2, 3, 4, 6, 8 };
    EXPECT_EQ (vd::gridSteps(), expected);
}

TEST (Families, GeneralMidiPrograms)
{
    // Two names and programs per row, as the programs are usually listed side by side.
    const std::tuple<const char*, int, const char*, int> rows[] = {
        { "acoustic_piano", 0, "string_ensemble", 48 },        { "electric_piano", 4, "synth_strings", 50 },
        { "chromatic_percussion", 8, "voice", 52 },            { "organ", 16, "orchestra_hit", 55 },
        { "acoustic_guitar", 24, "trumpet", 56 },              { "clean_electric_guitar", 27, "trombone", 57 },
        { "distorted_electric_guitar", 30, "tuba", 58 },       { "acoustic_bass", 32, "french_horn", 60 },
        { "electric_bass", 33, "brass_section", 61 },          { "violin", 40, "soprano_and_alto_sax", 64 },
        { "viola", 41, "tenor_sax", 66 },                      { "cello", 42, "baritone_sax", 67 },
        { "contrabass", 43, "oboe", 68 },                      { "orchestral_harp", 46, "english_horn", 69 },
        { "timpani", 47, "bassoon", 70 },                      { "synth_lead", 80, "clarinet", 71 },
        { "synth_pad", 88, "flutes", 73 },                     { "drums", 0, "Flutes", 0 },
    };
    // A program of 0 is shared by acoustic_piano, drums and the unlisted "Flutes", so it does not
    // prove that a name was found.
    for (auto& [left, leftProgram, right, rightProgram] : rows)
    {
        EXPECT_EQ (vd::gmProgram (left), leftProgram) << left;
        EXPECT_EQ (vd::gmProgram (right), rightProgram) << right;
    }
}

TEST (Families, InstrumentsInFollowTableOrderOnce)
{
    struct Case
    {
        std::vector<std::string> notes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { {}, {} },
        { { "voice", "acoustic_piano" }, { "acoustic_piano", "voice" } },
        { { "drums", "flutes", "drums", "kazoo", "electric_bass", "flutes" }, { "electric_bass", "drums", "flutes" } },
        { { "timpani", "drums" }, { "drums", "timpani" } },
    };
    // In the third case electric_bass (family 2) comes before drums (3) and flutes (6), repeats
    // count once and kazoo is dropped. Drums and timpani share a family and follow the order of
    // its list.
    for (auto& c : cases)
    {
        std::vector<vd::ShapedNote> notes;
        for (auto& n : c.notes)
            notes.push_back (shapedOf (n));
        EXPECT_EQ (vd::instrumentsIn (notes), c.expected);
    }
}

TEST (Families, DetectedFamiliesOfTheProcessorsRawNotes)
{
    struct Case
    {
        std::vector<std::string> notes;
        std::uint32_t expected;
    };
    // Bit n stands for family n: bass (2) and drums (3) give 0b1100. An unlisted name sets bit 4,
    // so voice, kazoo, acoustic_piano and violin set bits 7, 4, 0 and 5, which is 0b10110001.
    const Case cases[] = {
        { {}, 0u },
        { { "drums", "electric_bass" }, 0b1100u },
        { { "Drums" }, 0b10000u },
        { { "voice", "kazoo", "acoustic_piano", "violin" }, 0b10110001u },
    };
    VardelloProcessor p;
    for (auto& c : cases)
    {
        // One processor serves all cases, so its notes are emptied each time and the mask has to
        // follow the notes as they stand now.
        p.notes.clear();
        for (auto& n : c.notes)
            p.notes.push_back (rawOf (n));
        EXPECT_EQ (p.detectedFamilies(), c.expected);
    }
}
