// Shaping, building and saving a long transcription: the user drags the result again and again.
#include <benchmark/benchmark.h>

#include <random>

#include "core/notes/Families.h"
#include "core/notes/MidiExport.h"
#include "core/notes/MidiFileWriter.h"
#include "core/notes/Shaping.h"
#include "core/platform/SafeSave.h"

namespace
{
/** 50,000 notes spread over all 35 instruments and ten minutes, chords and repeats included. */
const std::vector<vd::Note>& transcription()
{
    static const std::vector<vd::Note> notes = []
    {
        std::vector<std::string> names;
        for (int f = 0; f < vd::numFamilies; ++f)
            for (auto& n : vd::familyInstruments (f))
                names.push_back (n);

        std::mt19937 rng (1234);
        std::uniform_real_distribution<double> when (0.0, 600.0), length (0.01, 1.5);
        std::uniform_int_distribution<int> pitch (24, 96), inst (0, (int) names.size() - 1);
        std::uniform_real_distribution<float> loud (0.0f, 1.0f);

        std::vector<vd::Note> v;
        v.reserve (50000);
        while (v.size() < 50000)
        {
            auto start = when (rng);
            vd::Note n { pitch (rng), start, start + length (rng), names[(size_t) inst (rng)], loud (rng) };
            v.push_back (n);
            if (v.size() % 7 == 0 && v.size() < 50000)  // a chord partner a hair later
                v.push_back ({ n.pitch + 4, n.start + 0.00005, n.end, n.inst, n.loud });
        }
        return v;
    }();
    return notes;
}

vd::Grid grid()
{
    vd::Grid g;
    g.bpm = 123.0;
    g.downbeat = 0.13;
    g.found = true;
    return g;
}

vd::ShapeSettings busySettings()
{
    vd::ShapeSettings s;
    s.quantize = 0.5f;
    s.legato = 0.5f;
    return s;
}

juce::File benchFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vardello_bench.mid");
}

void shapeOnly (benchmark::State& state)
{
    auto& notes = transcription();
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::shape (notes, grid(), busySettings()));
}

bool oneTrack (const benchmark::State& state) { return state.range (0) != 0; }

void buildOnly (benchmark::State& state)
{
    auto shaped = vd::shape (transcription(), grid(), busySettings());
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::midiFileBytes (vd::layoutMidi (shaped, vd::midiTempo (grid()), {}, oneTrack (state))));
}

/** The framework's MIDI file object, as the drag into the DAW receives it. */
void buildFrameworkFile (benchmark::State& state)
{
    auto shaped = vd::shape (transcription(), grid(), busySettings());
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::toMidiFile (vd::layoutMidi (shaped, vd::midiTempo (grid()), {}, oneTrack (state))));
}

void writeOnly (benchmark::State& state)
{
    auto shaped = vd::shape (transcription(), grid(), busySettings());
    auto bytes = vd::midiFileBytes (vd::layoutMidi (shaped, vd::midiTempo (grid()), {}, oneTrack (state)));
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::saveFileSafely (bytes.data(), bytes.size(), benchFile()));
    benchFile().deleteFile();
}

/** Everything one save does, from raw notes to the file on disk. */
void shapeBuildWrite (benchmark::State& state)
{
    auto& notes = transcription();
    for (auto _ : state)
    {
        // As the processor does: the settings drop a mask of absent families, which looks at every note.
        auto settings = busySettings();
        settings.familyMask = vd::effectiveFamilyMask (settings.familyMask, vd::detectedFamilies (notes), true);
        auto shaped = vd::shape (notes, grid(), settings);
        auto bytes = vd::midiFileBytes (vd::layoutMidi (shaped, vd::midiTempo (grid()), {}, oneTrack (state)));
        benchmark::DoNotOptimize (vd::saveFileSafely (bytes.data(), bytes.size(), benchFile()));
    }
    benchFile().deleteFile();
}
} // namespace

BENCHMARK (shapeOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (buildOnly)->ArgName ("oneTrack")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (buildFrameworkFile)->ArgName ("oneTrack")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (writeOnly)->ArgName ("oneTrack")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (shapeBuildWrite)->ArgName ("oneTrack")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

#include "core/processor/PluginProcessor.h"

namespace
{
/** The save as the editor calls it: the processor gathers settings, shapes, lays out and writes. */
void processorSave (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    VardelloProcessor p;
    p.notes = transcription();
    p.grid = grid();
    p.apvts.state.getOrCreateChildWithName ("UI", nullptr).setProperty ("midifiles", oneTrack (state) ? 1 : 2, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize (p.writeMidiFile (benchFile()));
    benchFile().deleteFile();
}
} // namespace

BENCHMARK (processorSave)->ArgName ("oneTrack")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
