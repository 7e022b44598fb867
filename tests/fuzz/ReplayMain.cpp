// The replay runner: the same target source as the fuzzer's, linked with this plain main instead
// of libFuzzer's. Runs each file named on the command line, and each file of each folder named
// (in name order, so a failure is reported the same way every time), printing what it runs. A
// fault ends the process through the sanitizer or the target's own check, which fails the test.
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
std::vector<juce::File> inputsOf (const juce::File& named)
{
    if (! named.isDirectory())
        return { named };
    auto files = named.findChildFiles (juce::File::findFiles, false);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    std::vector<juce::File> result (files.begin(), files.end());
    return result;
}

bool run (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf ("running %s (%d bytes)\n", file.getFullPathName().toRawUTF8(), (int) bytes.getSize());
    std::fflush (stdout);
    LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize (&argc, &argv);
    int ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        auto named = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        if (! named.exists())
        {
            std::fprintf (stderr, "no such file or folder: %s\n", argv[i]);
            ok = false;
            continue;
        }
        for (auto& file : inputsOf (named))
        {
            ok = run (file) && ok;
            ++ran;
        }
    }
    std::printf ("ran %d inputs\n", ran);
    // An empty corpus would make the test pass without testing anything.
    return ok && ran > 0 ? 0 : 1;
}
