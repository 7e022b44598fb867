// Fuzz target engine_line: the input is the bytes of one line of the engine script's output (the
// runner splits at line feeds, so only the bytes before the first one count). The line is read by
// vd::protocol::readLine and its message handed to the processor as the runner hands it over,
// during a transcription of a loaded sample: a note as a batch followed by the run's successful
// end, a grid, a status, a progress, an error as the run's failed end. The notes' MIDI file must
// then be valid, and so must the state saved with them and restored.
#include "core/engine/EngineProtocol.h"
#include "core/input/SampleFile.h"
#include "tests/fuzz/ProcessorFixture.h"

#include <algorithm>
#include <string>

namespace
{
vdfuzz::ProcessorFixture* fixture = nullptr;

/** The processor's side of the runner: the same calls the runner's posted reports make. */
EngineJob::Listener& runnerListener (VardelloProcessor& p) { return (EngineJob::Listener&) p; }

/** One second of a quiet tone, loaded as a user loads a sample: notes arrive for a sample. */
void loadASample (VardelloProcessor& p)
{
    juce::AudioBuffer<float> tone (2, 8000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.25f * std::sin (0.3456f * (float) i));
    const auto file = vdfuzz::scratchFolder().getChildFile ("loaded.wav");
    vdfuzz::require (vd::writeWav16 (file, tone, tone.getNumSamples(), 8000.0), "cannot write the sample");
    vdfuzz::require (p.loadSample (file, false), "cannot load the sample");
    vdtest::runPendingMessages();
}

void deliver (VardelloProcessor& p, const vd::protocol::Message& message)
{
    using vd::protocol::MessageType;
    auto& listener = runnerListener (p);
    switch (message.type)
    {
    case MessageType::note:
        p.transcribing = true;
        listener.engineNotes ({ message.note });
        listener.engineFinished (true, {});
        break;
    case MessageType::grid:
        p.transcribing = true;
        listener.engineGrid (message.grid);
        listener.engineFinished (true, {});
        break;
    case MessageType::status:
        listener.engineStatus (message.text);
        break;
    case MessageType::progress:
        listener.engineProgress (message.fraction);
        break;
    case MessageType::error:
        p.transcribing = true;
        listener.engineFinished (false, message.text);
        break;
    case MessageType::done:
        p.transcribing = true;
        listener.engineFinished (true, {});
        break;
    case MessageType::ignored:
        break;
    }
    vdtest::runPendingMessages();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = &vdfuzz::ProcessorFixture::make();
    loadASample (*fixture->processor);
    fixture->startInputsFrom (fixture->save());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const std::string line (bytes, std::find (bytes, bytes + size, '\n'));

    fixture->restoreFresh();
    auto& processor = *fixture->processor;
    vdfuzz::require (processor.sampleLength > 0, "the sample did not come back with the state");
    deliver (processor, vd::protocol::readLine (line));
    fixture->requireValidMidiFiles();

    // The notes as a project keeps them: saved, restored, written again.
    const auto saved = fixture->save();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    vdtest::runPendingMessages();
    fixture->requireValidMidiFiles();
    return 0;
}
