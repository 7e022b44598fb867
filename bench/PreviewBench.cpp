// The preview's audio callback at full load, and loading a ten-minute sample.
#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"

namespace
{
void setParam (VardelloProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Renders one second of audio per iteration (44.1 kHz, 512-frame blocks) from a processor playing
    a looping ten-second stereo sample with the given play list. */
void renderSeconds (benchmark::State& state, std::vector<vd::PlayNote> notes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VardelloProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto sample = std::make_shared<juce::AudioBuffer<float>> (2, 44100 * 10);
    juce::Random r (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sample->getNumSamples(); ++i)
            sample->setSample (ch, i, r.nextFloat() - 0.5f);
    p.sampleBuffer = sample;
    p.sampleRate = 44100.0;
    p.sampleLength = sample->getNumSamples();
    p.rebuildPlayback();
    auto list = std::make_shared<std::vector<vd::PlayNote>> (std::move (notes));
    {
        const juce::SpinLock::ScopedLockType lock (p.playLock);
        p.playList = list;
    }
    setParam (p, "play", 1.0f);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (auto _ : state)
        for (int done = 0; done < 44100; done += 512)
        {
            block.clear();
            p.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
}

// 48 sounding voices and a looping stereo sample. The target is under 5 ms per iteration.
void processBlockFullLoad (benchmark::State& state)
{
    std::vector<vd::PlayNote> notes;
    for (int i = 0; i < 48; ++i)
        notes.push_back ({ 0.0, 9.0, 36 + i, 0.8f, i % 8, i % 8 == 3 && i > 40 });
    renderSeconds (state, std::move (notes));
}
BENCHMARK (processBlockFullLoad)->Unit (benchmark::kMillisecond);

// Only drums, a new hit every 25 ms, so that 48 kicks, snares, hats and cymbals sound at once.
void processBlockDrumLoad (benchmark::State& state)
{
    const int kit[] = { 36, 38, 42, 46, 49, 64 };
    std::vector<vd::PlayNote> notes;
    for (int i = 0; i < 400; ++i)
        notes.push_back ({ i * 0.025, i * 0.025 + 0.01, kit[i % 6], 0.8f, 3, true });
    renderSeconds (state, std::move (notes));
}
BENCHMARK (processBlockDrumLoad)->Unit (benchmark::kMillisecond);

// A ten-minute stereo 44.1 kHz 16-bit WAV: the target is under 1 s.
void loadTenMinuteWav (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile temp (".wav");
    {
        juce::AudioBuffer<float> chunk (2, 44100);
        juce::Random r (2);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chunk.getNumSamples(); ++i)
                chunk.setSample (ch, i, r.nextFloat() - 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (temp.getFile()), 44100.0, 2, 16, {}, 0));
        for (int s = 0; s < 600; ++s)
            writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples());
    }
    VardelloProcessor p;
    for (auto _ : state)
        benchmark::DoNotOptimize (p.loadSample (temp.getFile(), false));
}
BENCHMARK (loadTenMinuteWav)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
