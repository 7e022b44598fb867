#include "ui/CrtScreen.h"

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/CrtWorkerToasts.h"

// The background workers' outcomes, taken by the frame timer: each outcome is shown once, by
// whichever screen's tick sees its changed flag first.
void CrtScreen::showWorkerOutcomes()
{
    vd::UpdateCheck::PropertiesRecord record (prefs->settings());
    updateCheck->complete (record);
}
