#include "core/Shaping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/Families.h"

namespace vd
{
namespace
{
    constexpr double sameOnset = 0.000001;    // starts this close are one onset (overlap pass)
    constexpr double chordSpread = 0.0001;    // legato skips partners starting this close
    constexpr double drumLength = 0.05;       // shortest drum note, seconds
    constexpr double shortestNote = 0.02;     // shortest pitched note, seconds
    constexpr int pitchesPerInstrument = 128;

    /** A surviving note while it is being shaped; the name stays with the input note. */
    struct Work
    {
        double start;
        double end;
        int pitch;
        int velocity;
        int family;
        int instrument;   // dense id of the name within this call
        bool drum;
        bool removed;
        std::size_t source;  // index into the input
    };

    /** Gives each distinct instrument name a small dense id, listed names first by table order. */
    class InstrumentIds
    {
    public:
        int idOf (const std::string& inst)
        {
            if (auto listed = instrumentIndex (inst); listed >= 0)
                return listed;
            auto [it, added] = others.try_emplace (inst, numInstruments + (int) others.size());
            if (added)
                otherNames.push_back (&it->first);
            return it->second;
        }

        int count() const { return numInstruments + (int) otherNames.size(); }

        /** The name of an id; copying from here reads a few hot strings, not the scattered input. */
        const std::string& nameOf (int id) const
        {
            return id < numInstruments ? instrumentName (id) : *otherNames[(std::size_t) (id - numInstruments)];
        }

    private:
        std::unordered_map<std::string, int> others;
        std::vector<const std::string*> otherNames;
    };

    /** max(t, 0), with -0 made +0 so that every start sorts by its bits. */
    double nonNegative (double t) { return t > 0.0 ? t : 0.0; }

    double beatLength (const Grid& grid) { return grid.bpm > 20.0 ? 60.0 / grid.bpm : 3.0; }

    int velocityFor (float loud, float dynamics)
    {
        auto l = std::clamp (loud, 0.0f, 1.0f);
        auto k = std::clamp (dynamics, 0.0f, 1.0f);
        auto v = std::lroundf (k * ((l * 107.0f + 20.0f) - 100.0f) + 100.0f);
        return (int) std::clamp (v, 1L, 127L);
    }

    /** Sorts by start, then pitch. Equal start and pitch may come in any order; the input index
        decides, so runs are reproducible. Starts are never negative here, so the bits of a start
        order like the start itself: the sort moves 16-byte keys, not whole notes. */
    void sortByStartThenPitch (std::vector<Work>& notes)
    {
        struct Key
        {
            std::uint64_t start;
            std::uint64_t pitchAndIndex;
        };
        std::vector<Key> keys (notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            std::uint64_t bits;
            std::memcpy (&bits, &notes[i].start, sizeof bits);
            auto pitch = (std::uint64_t) ((std::uint32_t) notes[i].pitch ^ 0x80000000u);  // signed order as unsigned
            keys[i] = { bits, (pitch << 32) | (std::uint64_t) i };
        }
        std::sort (keys.begin(), keys.end(),
                   [] (const Key& a, const Key& b)
                   { return a.start != b.start ? a.start < b.start : a.pitchAndIndex < b.pitchAndIndex; });

        std::vector<Work> sorted;
        sorted.reserve (notes.size());
        for (auto& k : keys)
            sorted.push_back (notes[(std::size_t) (k.pitchAndIndex & 0xffffffffu)]);
        notes.swap (sorted);
    }

    /** Closes gaps up to maxGap between each note and the next onset of the same instrument.
        The notes are sorted by start, so the next onset only moves forward: one pass per group. */
    void applyLegato (std::vector<Work>& notes, int numInstruments, double maxGap)
    {
        std::vector<std::vector<std::size_t>> groups ((std::size_t) numInstruments);
        for (std::size_t i = 0; i < notes.size(); ++i)
            if (! notes[i].drum)
                groups[(std::size_t) notes[i].instrument].push_back (i);

        for (auto& group : groups)
        {
            std::size_t next = 0;
            for (std::size_t a = 0; a + 1 < group.size(); ++a)
            {
                auto& noteA = notes[group[a]];
                next = std::max (next, a + 1);
                while (next < group.size() && ! (notes[group[next]].start > noteA.start + chordSpread))
                    ++next;
                if (next == group.size())
                    break;  // no later onset for this note, hence none for the rest either

                auto gap = notes[group[next]].start - noteA.end;
                if (gap > 0.0 && gap <= maxGap)
                    noteA.end = notes[group[next]].start;
            }
        }
    }

    /** Merges notes of one instrument and pitch that start together and cuts a note where the
        next one of the same key begins. Pitches outside 0..127 (drums as delivered) use a map. */
    void removeOverlaps (std::vector<Work>& notes, int numInstruments)
    {
        constexpr std::size_t none = (std::size_t) -1;
        std::vector<std::size_t> latest ((std::size_t) numInstruments * pitchesPerInstrument, none);
        std::unordered_map<long long, std::size_t> latestOutside;

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            auto& n = notes[i];
            std::size_t* slot;
            if (n.pitch >= 0 && n.pitch < pitchesPerInstrument)
                slot = &latest[(std::size_t) n.instrument * pitchesPerInstrument + (std::size_t) n.pitch];
            else
                slot = &latestOutside.try_emplace (((long long) n.instrument << 32) ^ (unsigned) n.pitch, none)
                            .first->second;

            if (*slot != none)
            {
                auto& p = notes[*slot];
                if (n.start <= p.start + sameOnset)
                {
                    p.end = std::max (p.end, n.end);
                    p.velocity = std::max (p.velocity, n.velocity);
                    n.removed = true;
                    continue;
                }
                if (n.start < p.end)
                    p.end = n.start;
            }
            *slot = i;
        }
    }
} // namespace

std::uint32_t effectiveFamilyMask (std::uint32_t requested, std::uint32_t detected, bool hasNotes)
{
    return hasNotes && (requested & detected) == 0 ? 0u : requested;
}

std::vector<ShapedNote> shape (const std::vector<Note>& notes, const Grid& grid, const ShapeSettings& settings)
{
    std::vector<ShapedNote> result;
    if (notes.empty())
        return result;

    const auto beat = beatLength (grid);
    const auto step = beat / gridSteps()[(std::size_t) std::clamp (settings.grid, 0, 5)];
    const auto q = (double) settings.quantize;
    const auto minLen = (double) settings.minLen;

    auto snap = [&] (double t) { return std::round ((t - grid.downbeat) / step) * step + grid.downbeat; };

    InstrumentIds ids;
    std::vector<Work> work;
    work.reserve (notes.size());

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        auto& in = notes[i];
        auto instrument = ids.idOf (in.inst);
        auto family = instrument < numInstruments ? familyOfIndex (instrument) : synthFamily;
        if (settings.familyMask != 0 && ((settings.familyMask >> family) & 1u) == 0)
            continue;

        auto drum = in.inst == "drums";
        if (! drum && minLen > (in.end - in.start) * 1000.0)
            continue;

        auto pitch = drum ? in.pitch : std::clamp (in.pitch + settings.transpose, 0, 127);

        double start, end;
        if (q <= 0.0)
        {
            start = nonNegative (in.start);
            end = in.end;
        }
        else
        {
            start = nonNegative (in.start + q * (snap (in.start) - in.start));
            end = in.end + q * (snap (in.end) - in.end);
        }

        auto shortest = drum ? drumLength : std::max (q * step / 2.0, shortestNote);
        if (end < start + shortest)
            end = start + shortest;

        work.push_back ({ start, end, pitch, velocityFor (in.loud, settings.dynamics), family, instrument, drum,
                          false, i });
    }

    sortByStartThenPitch (work);

    if (settings.legato > 0.0f)
        applyLegato (work, ids.count(), beat * (double) settings.legato);

    removeOverlaps (work, ids.count());

    result.reserve (work.size());
    for (auto& w : work)
        if (! w.removed)
            result.push_back ({ w.pitch, w.start, w.end, w.velocity, w.family, ids.nameOf (w.instrument) });
    return result;
}
} // namespace vd
