/*
 * Maps instrument names to families, positions and program numbers, and sums up which instruments
 * or families a list of notes uses. One fixed table of names by family is the source; a hash index
 * over it is built on first use and then only read. An instrument's position in that index follows
 * table order, and the other lookups build on it. Program numbers come from a separate map with
 * the same names as keys.
 */
#include "core/notes/Families.h"

#include <unordered_map>

namespace vd
{
namespace
{
    const std::array<std::vector<std::string>, numFamilies>& table()
    {
        // A row's place is its family number, so the rows must stay in the same order as the
        // labels in familyName. The index keeps pointers to these strings, so they must not move
        // or change once it is built.
        static const std::array<std::vector<std::string>, numFamilies> families {{
            { "acoustic_piano", "electric_piano", "chromatic_percussion", "organ" },
            { "acoustic_guitar", "clean_electric_guitar", "distorted_electric_guitar", "orchestral_harp" },
            { "acoustic_bass", "electric_bass", "contrabass" },
            { "drums", "timpani" },
            { "synth_lead", "synth_pad", "orchestra_hit" },
            { "violin", "viola", "cello", "string_ensemble", "synth_strings" },
            { "trumpet", "trombone", "tuba", "french_horn", "brass_section", "soprano_and_alto_sax",
              "tenor_sax", "baritone_sax", "oboe", "english_horn", "bassoon", "clarinet", "flutes" },
            { "voice" },
        }};
        return families;
    }

    /** Every listed name with its family, in table order, and a small open-addressing table from
        name to position: shaping and export look up a name for every note, so this is kept cheap. */
    struct Listed
    {
        // The power of two lets a mask do the wrap-around. Free slots must remain, because a
        // search for an unlisted name stops only at one.
        static constexpr std::size_t slots = 128;  // a power of two, well above the 35 names

        std::vector<const std::string*> names;
        std::vector<int> families;
        std::array<int, slots> positionAt {};

        /** Length and three letters tell the 35 names apart well enough; find compares in full. */
        static std::size_t hashOf (const char* s, std::size_t n)
        {
            if (n == 0)
                return 0;
            // For "voice" this is 5 * 131 + 118 * 31 + 105 * 7 + 101 = 5149, which the mask turns
            // into slot 29. The casts keep letters from counting as negative where char is signed.
            return n * 131u + (std::uint8_t) s[0] * 31u + (std::uint8_t) s[n / 2] * 7u + (std::uint8_t) s[n - 1];
        }

        int find (const std::string& name) const
        {
            // Starts at the hashed slot and steps on until it meets the name or a free slot, whose
            // -1 is then the answer for "not listed".
            for (auto slot = hashOf (name.data(), name.size()) & (slots - 1);; slot = (slot + 1) & (slots - 1))
            {
                auto position = positionAt[slot];
                if (position < 0 || *names[(std::size_t) position] == name)
                    return position;
            }
        }
    };

    const Listed& listed()
    {
        static const Listed all = []
        {
            Listed l;
            // Must come before the first find: the array starts out as zeros, and 0 would be read
            // as a position in the still empty names.
            l.positionAt.fill (-1);
            for (int f = 0; f < numFamilies; ++f)
                for (auto& name : table()[(size_t) f])
                {
                    if (l.find (name) >= 0)
                        continue;  // the first family wins
                    auto slot = Listed::hashOf (name.data(), name.size()) & (Listed::slots - 1);
                    while (l.positionAt[slot] >= 0)
                        slot = (slot + 1) & (Listed::slots - 1);
                    // The slot stores the position the name is about to get, so this has to run
                    // before the push_back. Names and families grow together and share that
                    // position.
                    l.positionAt[slot] = (int) l.names.size();
                    l.names.push_back (&name);
                    l.families.push_back (f);
                }
            return l;
        }();
        return all;
    }
} // namespace

const char* familyName (int family)
{
    static const char* const names[] = { "KEYS", "GUITAR", "BASS", "DRUMS", "SYNTH", "STRINGS", "WINDS", "VOICE" };
    return family >= 0 && family < numFamilies ? names[family] : "";
}

const std::vector<std::string>& familyInstruments (int family)
{
    static const std::vector<std::string> none;
    return family >= 0 && family < numFamilies ? table()[(size_t) family] : none;
}

int instrumentIndex (const std::string& inst) { return listed().find (inst); }

// The index is not checked, so a caller must first rule out the -1 that instrumentIndex gives for
// an unlisted name.
const std::string& instrumentName (int index) { return *listed().names[(size_t) index]; }

int familyOfIndex (int index)
{
    auto& families = listed().families;
    // An unlisted name arrives here as -1 and counts as synthFamily, so familyOf gives a usable
    // family for any string.
    return index >= 0 && index < (int) families.size() ? families[(size_t) index] : synthFamily;
}

int familyOf (const std::string& inst) { return familyOfIndex (instrumentIndex (inst)); }

const std::array<int, 6>& gridSteps()
{
    static const std::array<int, 6> steps { 1, 2, 3, 4, 6, 8 };
    return steps;
}

int gmProgram (const std::string& inst)
{
    static const std::unordered_map<std::string, int> programs {
        { "acoustic_piano", 0 },   { "electric_piano", 4 },   { "chromatic_percussion", 8 },
        { "organ", 16 },           { "acoustic_guitar", 24 }, { "clean_electric_guitar", 27 },
        { "distorted_electric_guitar", 30 }, { "acoustic_bass", 32 }, { "electric_bass", 33 },
        { "violin", 40 },          { "viola", 41 },           { "cello", 42 },
        { "contrabass", 43 },      { "orchestral_harp", 46 }, { "timpani", 47 },
        { "synth_lead", 80 },      { "synth_pad", 88 },       { "string_ensemble", 48 },
        { "synth_strings", 50 },   { "voice", 52 },           { "orchestra_hit", 55 },
        { "trumpet", 56 },         { "trombone", 57 },        { "tuba", 58 },
        { "french_horn", 60 },     { "brass_section", 61 },   { "soprano_and_alto_sax", 64 },
        { "tenor_sax", 66 },       { "baritone_sax", 67 },    { "oboe", 68 },
        { "english_horn", 69 },    { "bassoon", 70 },         { "clarinet", 71 },
        { "flutes", 73 },
    };
    auto it = programs.find (inst);
    // An unlisted name gets 0, the same program as acoustic_piano.
    return it != programs.end() ? it->second : 0;
}

std::vector<std::string> instrumentsIn (const std::vector<ShapedNote>& notes)
{
    std::vector<std::string> names;
    if (notes.empty())
        return names;

    // Marking first and collecting afterwards gives each name once and in table order, whatever
    // the order of the notes; unlisted names are left out. numInstruments has to equal the number
    // of listed names, because both loops index by position.
    std::array<bool, numInstruments> used {};
    for (auto& n : notes)
        if (auto i = instrumentIndex (n.inst); i >= 0)
            used[(size_t) i] = true;

    auto& all = listed().names;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            names.push_back (*all[i]);
    return names;
}

std::uint32_t detectedFamilies (const std::vector<Note>& notes)
{
    std::uint32_t mask = 0;
    // One bit per family: notes in families 2 and 3 give 4 + 8 = 12. Unlisted names set the
    // synthFamily bit, and no notes give 0.
    for (auto& n : notes)
        mask |= 1u << familyOf (n.inst);
    return mask;
}
} // namespace vd
