#include "core/notes/Shaping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/notes/Families.h"

namespace vd
{
namespace
{
    constexpr double sameOnset = 0.000001;    // starts this close are one onset (overlap pass)
    constexpr double chordSpread = 0.0001;    // legato skips partners starting this close
    constexpr double drumLength = 0.05;       // shortest drum note, seconds
    constexpr double shortestNote = 0.02;     // shortest pitched note, seconds
    constexpr int pitchesPerInstrument = 128;

    /** A surviving note while it is being shaped: 32 bytes, the name kept as a dense id. */
    struct Work
    {
        double start;
        double end;
        std::int32_t pitch;
        std::uint32_t instrument;  // dense id of the name within this call
        std::uint8_t velocity;
        std::uint8_t family;
        bool drum;
        bool removed;
    };

    /** Gives each distinct instrument name a small dense id, listed names first by table order. */
    class InstrumentIds
    {
    public:
        std::uint32_t idOf (const std::string& inst)
        {
            if (auto listed = instrumentIndex (inst); listed >= 0)
                return (std::uint32_t) listed;
            auto [it, added] = others.try_emplace (inst, (std::uint32_t) (numInstruments + otherNames.size()));
            if (added)
                otherNames.push_back (&it->first);
            return it->second;
        }

        std::size_t count() const { return numInstruments + otherNames.size(); }

        /** The name of an id; copying from here reads a few hot strings, not the scattered input. */
        const std::string& nameOf (std::uint32_t id) const
        {
            return id < numInstruments ? instrumentName ((int) id) : *otherNames[id - numInstruments];
        }

    private:
        std::unordered_map<std::string, std::uint32_t> others;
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

    /** Sorts by start, then pitch. Equal start and pitch may come in any order; here the input
        order decides, so runs are reproducible. Starts are never negative (nor -0) here, so the bits
        of a start order like the start itself, and a stable radix sort of 16-byte keys, least
        significant digit first (pitch, then start), does it in a few linear passes. */
    void sortByStartThenPitch (std::vector<Work>& notes)
    {
        struct Key
        {
            std::uint64_t start;
            std::uint32_t pitch;
            std::uint32_t index;
        };
        constexpr int digitBits = 11;
        constexpr std::uint32_t buckets = 1u << digitBits;
        constexpr int pitchDigits = 3, startDigits = 6;  // 33 and 66 bits cover 32 and 64

        const auto n = notes.size();
        if (n < 2)
            return;
        std::vector<Key> keys (n), spare (n);
        std::vector<std::uint32_t> counts ((std::size_t) (pitchDigits + startDigits) * buckets, 0);
        auto digitOf = [] (const Key& k, int d) -> std::uint32_t
        {
            if (d < pitchDigits)
                return (k.pitch >> (d * digitBits)) & (buckets - 1);
            return (std::uint32_t) (k.start >> ((d - pitchDigits) * digitBits)) & (buckets - 1);
        };

        for (std::size_t i = 0; i < n; ++i)
        {
            std::uint64_t bits;
            std::memcpy (&bits, &notes[i].start, sizeof bits);
            keys[i] = { bits, (std::uint32_t) notes[i].pitch ^ 0x80000000u, (std::uint32_t) i };  // signed order
            for (int d = 0; d < pitchDigits + startDigits; ++d)
                ++counts[(std::size_t) d * buckets + digitOf (keys[i], d)];
        }

        for (int d = 0; d < pitchDigits + startDigits; ++d)
        {
            auto* count = &counts[(std::size_t) d * buckets];
            if (count[digitOf (keys[0], d)] == n)
                continue;  // every key has this digit: the pass would change nothing
            std::uint32_t sum = 0;
            for (std::uint32_t b = 0; b < buckets; ++b)
                sum += std::exchange (count[b], sum);
            for (auto& k : keys)
                spare[count[digitOf (k, d)]++] = k;
            keys.swap (spare);
        }

        std::vector<Work> sorted;
        sorted.reserve (n);
        for (auto& k : keys)
            sorted.push_back (notes[k.index]);
        notes.swap (sorted);
    }

    /** Closes gaps up to maxGap between each note and the next onset of its instrument. In sorted
        order a note waits until a note of its instrument starts more than chordSpread after it; a
        waiting list only ever holds notes within chordSpread of each other, so this is one pass. */
    void applyLegato (std::vector<Work>& notes, std::size_t numInstruments, double maxGap)
    {
        std::vector<std::vector<std::size_t>> waiting (numInstruments);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            auto& b = notes[i];
            if (b.drum)
                continue;
            auto& list = waiting[b.instrument];
            std::size_t done = 0;
            while (done < list.size() && b.start > notes[list[done]].start + chordSpread)
            {
                auto& a = notes[list[done++]];
                auto gap = b.start - a.end;
                if (gap > 0.0 && gap <= maxGap)
                    a.end = b.start;
            }
            list.erase (list.begin(), list.begin() + (std::ptrdiff_t) done);
            list.push_back (i);
        }
    }

    /** Merges notes of one instrument and pitch that start together and cuts a note where the
        next one of the same key begins. Pitches outside 0..127 (drums as delivered) use a map. */
    void removeOverlaps (std::vector<Work>& notes, std::size_t numInstruments)
    {
        constexpr std::size_t none = (std::size_t) -1;
        std::vector<std::size_t> latest (numInstruments * pitchesPerInstrument, none);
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

    static const auto drumsId = (std::uint32_t) instrumentIndex ("drums");
    for (auto& in : notes)
    {
        auto instrument = ids.idOf (in.inst);
        auto family = instrument < numInstruments ? familyOfIndex ((int) instrument) : synthFamily;
        if (settings.familyMask != 0 && ((settings.familyMask >> family) & 1u) == 0)
            continue;

        auto drum = instrument == drumsId;  // exactly "drums"
        if (! drum && minLen > (in.end - in.start) * 1000.0)
            continue;

        auto pitch = drum ? in.pitch : (int) std::clamp ((long long) in.pitch + settings.transpose, 0LL, 127LL);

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

        work.push_back ({ start, end, pitch, instrument, (std::uint8_t) velocityFor (in.loud, settings.dynamics),
                          (std::uint8_t) family, drum, false });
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
