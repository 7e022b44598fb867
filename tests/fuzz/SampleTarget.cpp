// Fuzz target sample_<extension>: the input is a whole sample file. It is written to a file of
// this process with the extension the build gives (VARDELLO_FUZZ_SAMPLE_EXTENSION, e.g. ".wav")
// and read by vd::readSample through the processor's own format manager, so the formats and
// their order are those a user's load meets.
#include "core/input/SampleFile.h"
#include "tests/fuzz/ProcessorFixture.h"

#include <cmath>

#ifndef VARDELLO_FUZZ_SAMPLE_EXTENSION
 #error "the build names the sample extension of this target"
#endif

namespace
{
vdfuzz::ProcessorFixture* fixture = nullptr;
juce::File input;

/** What readSample promises about any buffer it returns. */
void requireSound (const vd::LoadedSample& s)
{
    using vdfuzz::require;
    if (s.buffer == nullptr)
        return;
    require (s.buffer->getNumChannels() == 2, "a loaded sample has not two channels");
    require (s.length > 0 && s.length <= s.buffer->getNumSamples(), "a loaded sample's length is not its buffer's");
    require (s.rate >= vd::lowestSampleRate && s.rate <= vd::highestSampleRate, "a loaded sample's rate is out of range");
    require (s.length <= (int) std::ceil (vd::maxSampleSeconds * s.rate) + 1, "a loaded sample is longer than the limit");
    for (int c = 0; c < 2; ++c)
    {
        const auto* data = s.buffer->getReadPointer (c);
        for (int i = 0; i < s.length; ++i)
            require (std::isfinite (data[i]) && std::abs (data[i]) <= 1.0f, "a loaded value is not finite within -1..1");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = &vdfuzz::ProcessorFixture::make();
    input = vdfuzz::scratchFolder().getChildFile (juce::String ("input") + VARDELLO_FUZZ_SAMPLE_EXTENSION);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vdfuzz::require (input.replaceWithData (data, size), "cannot write the input file");
    requireSound (vd::readSample (fixture->processor->formatManager, input));
    return 0;
}
