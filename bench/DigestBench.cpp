#include <benchmark/benchmark.h>

#include "core/platform/ChildProcessGroup.h"
#include "setup/Download.h"

// Verifying a downloaded file against the system's sha256sum on the same file. The file is made
// once (VD_BENCH_DIGEST_MB megabytes, 1024 by default) in the temporary folder and reused.
namespace
{
juce::File benchFile()
{
    static juce::File file = []
    {
        auto mb = juce::SystemStats::getEnvironmentVariable ("VD_BENCH_DIGEST_MB", "1024").getLargeIntValue();
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vd_digest_bench.bin");
        if (f.getSize() != mb * 1024 * 1024)
        {
            juce::FileOutputStream out (f);
            out.setPosition (0);
            out.truncate();
            juce::Random random (1);
            juce::HeapBlock<juce::uint8> block (1024 * 1024);
            for (juce::int64 i = 0; i < mb; ++i)
            {
                for (int j = 0; j < 1024 * 1024; ++j)
                    block[j] = (juce::uint8) random.nextInt (256);
                out.write (block, 1024 * 1024);
            }
        }
        return f;
    }();
    return file;
}

void Sha256OfFile (benchmark::State& state)
{
    auto f = benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::sha256OfFile (f));
    state.SetBytesProcessed (state.iterations() * f.getSize());
}

void Sha256sumTool (benchmark::State& state)
{
    auto f = benchFile();
    for (auto _ : state)
    {
        vd::ChildProcessGroup p;
        p.start ({ "/usr/bin/sha256sum", f.getFullPathName() });
        char buf[256];
        while (p.readProcessOutput (buf, sizeof (buf)) > 0)
        {
        }
        p.waitForProcessToFinish (-1);
    }
    state.SetBytesProcessed (state.iterations() * f.getSize());
}
} // namespace

BENCHMARK (Sha256OfFile)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (Sha256sumTool)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
