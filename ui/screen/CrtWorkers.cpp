#include "ui/screen/CrtScreen.h"

#include "core/processor/Parameters.h"
#include "core/processor/PluginProcessor.h"
#include "ui/screen/CrtWorkerToasts.h"

// The background workers' outcomes, taken by the frame timer: each outcome is shown once, by
// whichever screen's tick sees its changed flag first.
void CrtScreen::showWorkerOutcomes()
{
    vd::UpdateCheck::PropertiesRecord record (prefs->settings());
    updateCheck->complete (record);

    if (engineSetup->changed.exchange (false))
        if (auto t = vd::crt::installerToast (engineSetup->state.load(), engineSetup->getErrorText()))
            toast (t->text, t->error, t->seconds);

    if (largeDownload->changed.exchange (false))
    {
        const int state = largeDownload->state.load();
        if (auto t = vd::crt::largeDownloadToast (state, largeDownload->error()))
            toast (t->text, t->error, t->seconds);
        if (state == vd::LargeDownload::done)
            if (auto* model = processor.apvts.getParameter (vd::param::model))
            {
                model->beginChangeGesture();
                model->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, model->convertTo0to1 (2.0f)));
                model->endChangeGesture();
            }
    }
}
