/*
 * Sorts instrument names into families and gives them their MIDI programs. One table, indexed by
 * family, is the source for the name-to-family index, the instrument lists and the listing order.
 * The lookup structures are built from it on first use and then kept, so later calls only read
 * them. Unknown names and families get a fallback value instead of an error.
 */
#include "core/Families.h"

#include <unordered_map>

namespace vd
{
namespace
{
    // The position of a list is its family number, and familyName() keeps its labels in the same
    // order, so the two must change together. Each name must occur only once, because
    // instrumentsIn() relies on it.
    const std::array<std::vector<std::string>, numFamilies>& table()
    {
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

    const std::unordered_map<std::string, int>& familyIndex()
    {
        static const auto index = []
        {
            std::unordered_map<std::string, int> m;
            // Going from the last family down lets a lower number overwrite a higher one.
            for (int f = numFamilies - 1; f >= 0; --f)  // first family wins
                for (auto& name : table()[(size_t) f])
                    m[name] = f;
            return m;
        }();
        return index;
    }
} // namespace

const char* familyName (int family)
{
    static const char* const names[] = { "KEYS", "GUITAR", "BASS", "DRUMS", "SYNTH", "STRINGS", "WINDS", "VOICE" };
    return family >= 0 && family < numFamilies ? names[family] : "";
}

const std::vector<std::string>& familyInstruments (int family)
{
    // An empty list that outlives the call, since the function returns a reference.
    static const std::vector<std::string> none;
    return family >= 0 && family < numFamilies ? table()[(size_t) family] : none;
}

int familyOf (const std::string& inst)
{
    auto& index = familyIndex();
    auto it = index.find (inst);
    // A name missing from the table counts as synth, so the result is always usable as a family
    // number.
    return it != index.end() ? it->second : synthFamily;
}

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
    // An unknown name gets program 0, the same as acoustic_piano.
    return it != programs.end() ? it->second : 0;
}

std::vector<std::string> instrumentsIn (const std::vector<ShapedNote>& notes)
{
    std::vector<std::string> names;
    if (notes.empty())
        return names;

    auto& index = familyIndex();
    // One flag per distinct name, addressed by table position; a name listed twice would push the
    // positions past the end.
    std::vector<bool> used (index.size(), false);
    // Position of each listed name in table order.
    static const auto order = []
    {
        // Positions run on across the families: the first three hold 4 + 4 + 3 names, so "drums"
        // gets 11.
        std::unordered_map<std::string, size_t> m;
        size_t i = 0;
        for (auto& list : table())
            for (auto& name : list)
                m[name] = i++;
        return m;
    }();
    // Names outside the table are left out here, although familyOf() counts them as synth.
    for (auto& n : notes)
        if (auto it = order.find (n.inst); it != order.end())
            used[it->second] = true;

    // Walks the table in the order that numbered the flags, so the result has no duplicates and
    // does not depend on the order of the notes.
    size_t i = 0;
    for (auto& list : table())
        for (auto& name : list)
            if (used[i++])
                names.push_back (name);
    return names;
}

std::uint32_t detectedFamilies (const std::vector<Note>& notes)
{
    std::uint32_t mask = 0;
    // One bit per family: drums (3) and voice (7) together give 8 + 128 = 136, and no notes give
    // 0.
    for (auto& n : notes)
        mask |= 1u << familyOf (n.inst);
    return mask;
}
} // namespace vd
