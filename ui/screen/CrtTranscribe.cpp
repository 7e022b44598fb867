// The TRANSCRIBE button: cancels a running job, asks for a sample, or prepares the document and
// starts the engine on a 16-bit copy of the sample. It sets none of the screen's job state: the
// next frame notices the start from the processor's transcribing flag.
#include "ui/screen/CrtScreen.h"

#include "core/engine/EngineJob.h"
#include "core/input/SampleFile.h"
#include "core/processor/PluginProcessor.h"
#include "ui/screen/CrtSweep.h"
#include "ui/text/TranscribeRules.h"

namespace
{
juce::String environmentValue (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }
} // namespace

void CrtScreen::transcribeClicked()
{
    auto& p = processor;
    if (p.transcribing)
    {
        p.cancelTranscription();
        return;
    }
    if (p.sampleLength < 1)
    {
        if (onLoad)
            onLoad();
        return;
    }

    auto refuse = [this] (const juce::String& text)
    {
        processor.errorText = text;
        toast (vd::transcribe::refusalToast (text), true, 2.5);
        if (! EngineJob::isInstalled() || ! EngineJob::hasModels())
            if (onEngine)
                onEngine();
    };

    auto engineProblem = vd::transcribe::engineRefusal (EngineJob::isInstalled(), EngineJob::hasModels());
    if (engineProblem.isNotEmpty())
    {
        refuse (engineProblem);
        return;
    }

    if (auto* play = param ("play"); play != nullptr && play->getValue() > 0.5f)
        setParam ("play", 0.0f);

    // The copy is checked to the last byte: a full disk must not hand the engine a cut-off
    // sample that it would transcribe as if it were whole.
    p.jobFile = p.tempFile ("in");
    if (p.sampleBuffer == nullptr || ! vd::writeWav16 (p.jobFile, *p.sampleBuffer, p.sampleLength, p.sampleRate))
    {
        refuse (vd::transcribe::cannotWriteText);
        return;
    }

    p.notes.clear();
    p.setUiValue ("notes", juce::String());
    p.errorText = {};
    p.transcribing = true;
    p.progress = 0.0f;
    p.status = "STARTING ENGINE";
    p.rebuildPlayback();

    vd::sweep::sweepOldPieces (vd::sweep::sweepFolder (environmentValue), juce::Time::currentTimeMillis());

    auto* model = param ("model");
    const int choice = model != nullptr ? juce::roundToInt (model->convertFrom0to1 (model->getValue())) : 1;
    p.job.start (p.jobFile, vd::transcribe::requestModel (choice), {}, false);
}
