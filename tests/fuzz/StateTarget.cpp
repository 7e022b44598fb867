// Fuzz target state: the input is the XML text of a saved state. It is wrapped the way the
// framework wraps a state (copyXmlToBinary: magic, length, text, NUL) and handed to
// setStateInformation on a thread of its own, as hosts do; the document restore that this posts
// to the message thread then runs. The state saved afterwards must read back, and the MIDI file
// of the restored notes must be a valid file.
#include "tests/fuzz/ProcessorFixture.h"

#include <thread>

namespace
{
vdfuzz::ProcessorFixture* fixture = nullptr;

juce::MemoryBlock frameworkStateOf (const std::uint8_t* text, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);  // the framework's magic number of an XML state, little-endian
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = &vdfuzz::ProcessorFixture::make();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The framework's wrapper holds a 32-bit length.
    if (size > (std::size_t) std::numeric_limits<int>::max() - 16)
        return 0;
    fixture->restoreFresh();
    const auto state = frameworkStateOf (data, size);
    auto& processor = *fixture->processor;
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    vdtest::runPendingMessages();

    fixture->requireReadableSave();
    fixture->requireValidMidiFiles();
    return 0;
}
