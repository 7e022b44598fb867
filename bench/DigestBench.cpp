#include <benchmark/benchmark.h>

#include "core/platform/ChildProcessGroup.h"
#include "setup/Download.h"

#include <functional>

// Verifying a downloaded file, against `openssl dgst -sha256` on the same file: the yardstick is
// the hardware's SHA-256 as a maintained library drives it (sha256sum here is no faster than a
// portable implementation). The file is made once (VD_BENCH_DIGEST_MB megabytes, 1024 by default)
// in the temporary folder, reused, and read once before timing so that both sides read it from
// the page cache.
namespace
{
constexpr const char* opensslProgram = "/usr/bin/openssl";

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
            juce::HeapBlock<juce::int64> block (1024 * 1024 / 8);
            for (juce::int64 i = 0; i < mb; ++i)
            {
                for (int j = 0; j < 1024 * 1024 / 8; ++j)
                    block[j] = random.nextInt64();
                out.write (block, 1024 * 1024);
            }
        }
        vd::sha256OfFile (f);  // into the page cache
        return f;
    }();
    return file;
}

/** The digest that `openssl dgst -sha256 -r` prints first on its line; empty when it did not run. */
juce::String opensslDigest (const juce::File& f)
{
    vd::ChildProcessGroup p;
    if (! p.start ({ opensslProgram, "dgst", "-sha256", "-r", f.getFullPathName() }))
        return {};
    juce::MemoryOutputStream out;
    char buf[256];
    for (int got; (got = p.readProcessOutput (buf, sizeof (buf))) > 0;)
        out.write (buf, (size_t) got);
    p.waitForProcessToFinish (-1);
    return p.exitedCleanly() ? out.toString().upToFirstOccurrenceOf (" ", false, false).trim() : juce::String();
}

double secondsOf (const std::function<void()>& work)
{
    auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

/** Skips the benchmark unless our verification and openssl agree on the file's digest. */
bool digestsAgree (benchmark::State& state, const juce::File& f)
{
    auto ours = vd::sha256OfFile (f);
    auto theirs = opensslDigest (f);
    if (ours.length() == 64 && ours == theirs)
        return true;
    state.SkipWithError (("digests differ: ours " + ours + ", openssl " + theirs).toRawUTF8());
    return false;
}

void Sha256OfFile (benchmark::State& state)
{
    auto f = benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (vd::sha256OfFile (f));
    state.SetBytesProcessed (state.iterations() * f.getSize());
}

void OpensslDgstSha256 (benchmark::State& state)
{
    auto f = benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (opensslDigest (f));
    state.SetBytesProcessed (state.iterations() * f.getSize());
}

/** Both on the same file in each iteration, in alternating order so neither always follows the
    other; "ratio" is our verification's time over openssl's (target: at most 1.3). */
void VerifyOverOpenssl (benchmark::State& state)
{
    auto f = benchFile();
    if (! digestsAgree (state, f))
        return;
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state)
    {
        auto runOurs = [&] { ours += secondsOf ([&] { benchmark::DoNotOptimize (vd::sha256OfFile (f)); }); };
        auto runTheirs = [&] { theirs += secondsOf ([&] { benchmark::DoNotOptimize (opensslDigest (f)); }); };
        if (oursFirst)
        {
            runOurs();
            runTheirs();
        }
        else
        {
            runTheirs();
            runOurs();
        }
        oursFirst = ! oursFirst;
    }
    auto n = (double) state.iterations();
    state.counters["ours_s"] = ours / n;
    state.counters["openssl_s"] = theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
}
} // namespace

BENCHMARK (Sha256OfFile)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (OpensslDgstSha256)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (VerifyOverOpenssl)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);
