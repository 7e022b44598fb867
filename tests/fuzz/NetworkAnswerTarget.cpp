// Fuzz target network_answer: the input is the body of an answer from the network. It is read by
// vd::readAnswer from a memory stream (as the version feed's and the manifest's fetches read
// their streams), then as the update check reads a feed: the version it names, compared with the
// running version.
#include "core/Version.h"
#include "setup/NetworkAnswer.h"
#include "setup/UpdateCheck.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const auto text = vd::readAnswer (in);
    vdfuzz::require (text.length() <= vd::maxAnswerBytes, "an answer longer than the bound was read");
    const auto found = vd::feedVersion (text);
    if (found.isNotEmpty())
    {
        vdfuzz::require (found.containsOnly ("0123456789."), "a feed version holds more than digits and dots");
        // What UpdateCheck::available asks: is the running version older than the one found?
        const auto sign = [] (int v) { return (v > 0) - (v < 0); };
        vdfuzz::require (sign (vd::compareVersions (vd::kVersion, found)) == -sign (vd::compareVersions (found, vd::kVersion)),
                         "two versions compare differently each way round");
    }
    return 0;
}
